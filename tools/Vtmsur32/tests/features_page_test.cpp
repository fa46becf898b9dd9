// The features page in the program, offscreen: rows of the features with
// fit points hidden, selection both ways with what it records, editing a
// name, the Delete key, marking cells, the statistics grid, the column
// widths of the basic layout and their settings, ten thousand features.
#include "meas_mouse_fixture.h"
#include "meas_tools_fixture.h"

#include "featurespage.h"
#include "meastools.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace meastest {
namespace {

// Drives one features page offscreen, through its own methods and through the messages its grids
// receive, and compares rows, cells, widths, message boxes and recorded macro statements with the
// document. A test fills the document first, sets options or layout and loads settings where it
// needs them, and then opens the window, which builds the rows. Features are addressed by a
// zero-based index and rows by a one-based number, and the two drift apart as soon as a fit point
// is hidden. Recorded statements collect in a store outside the page that takeStatements empties,
// so tests drain it before the step they check.
struct Recorded : MeasurementTools {
    using MeasurementTools::takeStatements;
};

// The settings as a page reads and writes them.
struct MemoryStore : vtmsur::PageStore {
    // A key that was never set is told apart from one stored as 0: only the missing key gives the
    // caller's fallback.
    std::map<std::string, int> ints;
    std::map<std::string, std::string> binaries;
    int getInt(const char* key, int fallback) const override
    {
        const auto it = ints.find(key);
        return it == ints.end() ? fallback : it->second;
    }
    void setInt(const char* key, int value) override { ints[key] = value; }
    // Doubles are not kept: a read gives the fallback back even after setDouble.
    double getDouble(const char*, double fallback) const override { return fallback; }
    void setDouble(const char*, double) override { }
    // A block of another size than the one asked for counts as missing, and the buffer is then
    // left untouched. A 40-byte entry therefore fails a request for the 72 bytes of 18 widths.
    bool getBinary(const char* key, void* buffer, size_t size) const override
    {
        const auto it = binaries.find(key);
        if (it == binaries.end() || it->second.size() != size)
            return false;
        std::memcpy(buffer, it->second.data(), size);
        return true;
    }
    void setBinary(const char* key, const void* bytes, size_t size) override
    {
        // The length is passed explicitly because the bytes are not text: a width of 40 stored as
        // an int32_t contains zero bytes, and a string built from the pointer alone would end at
        // the first of them.
        binaries[key] = std::string(static_cast<const char*>(bytes), size);
    }
    // Reads back the widths a page has saved. If none were saved, at() throws and the test fails;
    // a block of the wrong size is reported, and the copy is still bounded by the smaller size, so
    // the rest stays 0.
    std::array<int32_t, vtmsur::kFeatureColumns> widths() const
    {
        std::array<int32_t, vtmsur::kFeatureColumns> w {};
        const std::string& b = binaries.at("FeatColWidths");
        EXPECT_EQ(b.size(), sizeof w);
        std::memcpy(w.data(), b.data(), std::min(b.size(), sizeof w));
        return w;
    }
};

// Gives each test a page that exists but has no window yet. Settings, layout and features can thus
// be put in place first, and open() is called when the test wants them shown.
class FeaturesPageTest : public MeasTools {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MeasTools::SetUp());
        // Fit points start hidden, so a test that adds one gets a feature without a row. Tests
        // that want a row for every feature switch this on and rebuild the table.
        state->options.showFitPoints = false;
        made = vtmsur::MakeFeaturesPage(*task);
        page = dynamic_cast<vtmsur::FeaturesTablePage*>(made.get());
        ASSERT_NE(page, nullptr);
        // Statements recorded while the fixture was set up, or left by an earlier test, are
        // dropped so that they don't show up in this test's comparisons.
        Recorded::takeStatements();
    }
    void TearDown() override
    {
        // The page was made on *task, so it goes before the base fixture takes down what it set
        // up.
        made.reset();
        MeasTools::TearDown();
    }
    // The page's window inside the frame, shown.
    void open()
    {
        // The page is 700 by 400 pixels. The layout checks count on the height of 400, and the
        // sideways scrolling on columns that need more than 700.
        ASSERT_NE(page->Create(frame, RECT {0, 0, 700, 400}), nullptr);
        ShowWindow(page->Window(), SW_SHOW);
        vtsys::harness::pumpPending();
    }
    vtmsur::MeasurementFeature* fitPoint(int x, int y) { return document().Add(vtmsur::kKindBestFitPoint, {{x, y}}); }
    // Adds the line to the document alone, with no object drawn on the overlay. Tests that select
    // objects in the image use makeLine instead.
    vtmsur::MeasurementFeature* plainLine(int x0, int y0, int x1, int y1)
    {
        return document().Add(vtmsur::kKindLine, {{x0, y0}, {x1, y1}});
    }
    // Selects a row as the grid would be told to, by message. Rows count from 1 here but from 0 in
    // the message, so row 2 is sent as entry 1. The result is the message's own and is 1 even for
    // a row that the page then takes back.
    int selectRow(int row)
    {
        const int entry = row - 1;
        return static_cast<int>(SendMessage(page->FeatureGrid(), GM_SELROWS, 1, reinterpret_cast<LPARAM>(&entry)));
    }

    // Owns the page; the pointer below is the same object seen as its concrete type and is not to
    // be deleted or used after the reset in TearDown.
    std::unique_ptr<vtmsur::FeaturesPage> made;
    vtmsur::FeaturesTablePage* page = nullptr;
};

TEST_F(FeaturesPageTest, SelectingAFeatureAfterTwoHiddenFitPointsSelectsRowOne)
{
    fitPoint(10, 10);
    fitPoint(20, 10);
    plainLine(0, 0, 30, 40);
    plainLine(0, 50, 60, 50);
    vtmsur::SelectArrow(*task);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(page->SelectionMode(), 1) << "the arrow: rows are selected";
    ASSERT_EQ(page->RowCount(), 2);
    Recorded::takeStatements();

    page->SelectFeatureRow(2, false);
    EXPECT_EQ(page->SelectedRows(), std::vector<int> {1});
    // Without adding, everything is deselected first and the one feature tagged after it. The
    // order matters on playback: the other way round the macro would end with nothing selected.
    EXPECT_EQ(Recorded::takeStatements(), (std::vector<std::string> {"VtMeasTag(MEAS_ALL, 0)", "VtMeasTag(2, 1)"}));
    // Adding the next one keeps the first.
    page->SelectFeatureRow(3, true);
    EXPECT_EQ(page->SelectedRows(), (std::vector<int> {1, 2}));
    EXPECT_EQ(Recorded::takeStatements(), std::vector<std::string> {"VtMeasTag(3, 1)"});
    // A hidden fit point has no row: all are deselected, nothing selected.
    page->SelectFeatureRow(0, false);
    EXPECT_TRUE(page->SelectedRows().empty());
    EXPECT_EQ(Recorded::takeStatements(), std::vector<std::string> {"VtMeasTag(MEAS_ALL, 0)"});

    // Hidden, the page takes the selection from the features when it is
    // refreshed.
    ShowWindow(page->Window(), SW_HIDE);
    // The flag is set on the feature itself, past the page. While hidden, the page records nothing
    // and only notes that a refresh is due; the refresh then finds the flag and selects row 2.
    document().FeatureAt(3)->selected = true;
    page->SelectFeatureRow(3, false);
    EXPECT_TRUE(Recorded::takeStatements().empty());
    EXPECT_TRUE(page->RefreshPending());
    ShowWindow(page->Window(), SW_SHOW);
    page->Refresh(false);
    EXPECT_EQ(page->SelectedRows(), std::vector<int> {2});
    // The flag is cleared again so that the rebuild below does not start with this feature
    // selected.
    document().FeatureAt(3)->selected = false;

    // With fit points shown every feature has its own row.
    state->options.showFitPoints = true;
    page->RebuildFeatureTable(true);
    ASSERT_EQ(page->RowCount(), 4);
    page->SelectFeatureRow(2, false);
    EXPECT_EQ(page->SelectedRows(), std::vector<int> {3});
}

// Calls made before the window exists must neither fail nor record. One line is announced to the
// page and the second is not, yet both have rows after opening, which shows that the rows come
// from the document and not from the calls made earlier.
TEST_F(FeaturesPageTest, WithoutAWindowOnlyTheRefreshWaits)
{
    plainLine(0, 0, 30, 40);
    page->SelectFeatureRow(0, false);
    page->AppendFeatureRow(*document().FeatureAt(0), true);
    EXPECT_TRUE(page->RefreshPending());
    EXPECT_TRUE(Recorded::takeStatements().empty());
    EXPECT_EQ(page->RowCount(), 0);
    plainLine(0, 10, 30, 40);
    // Shown, the page reads the document as it is now.
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_FALSE(page->RefreshPending());
    EXPECT_EQ(page->RowCount(), 2);
    EXPECT_EQ(page->CellText(0, 2, 1), document().FeatureAt(1)->name);
}

// The lines are chosen for whole lengths: 30-40-50, 6-8-10 and 60-80-100. A value cell begins with
// a space, while the row number and the name do not.
TEST_F(FeaturesPageTest, RowsFollowTheFeaturesAndTheirValues)
{
    vtmsur::MeasurementFeature* a = plainLine(0, 0, 30, 40);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(page->RowCount(), 1);
    // Headers and cells as the tables show them.
    const struct {
        int row, column;
        const char* text;
    } cells[] = {
        {0, 1, " 図形"}, {0, 2, " 中心X座標"}, {0, 5, " 長さ"}, {0, 17, " ｶｳﾝﾄ"}, {1, 0, "1"}, {1, 5, " 50"},
        {1, 4, ""}, // a line has no area
    };
    for (const auto& c : cells)
        EXPECT_EQ(page->CellText(0, c.row, c.column), c.text) << c.row << "," << c.column;
    EXPECT_EQ(page->CellText(0, 1, 1), a->name);

    vtmsur::MeasurementFeature* fp = fitPoint(5, 5);
    page->AppendFeatureRow(*fp, true); // hidden: no row
    vtmsur::MeasurementFeature* b = plainLine(0, 0, 6, 8);
    page->AppendFeatureRow(*b, true);
    ASSERT_EQ(page->RowCount(), 2);
    EXPECT_EQ(page->CellText(0, 2, 5), " 10");
    // The hidden fit point was added between the two lines, so b is the third feature but has row
    // 2. Its id is what ties the row to it.
    EXPECT_EQ(page->FeatureIdOfRow(2), b->id);

    // A changed value shows at once.
    b->points = {{0, 0}, {60, 80}};
    // New points alone don't change the stored values: the feature is recalculated first, and the
    // row then takes its cells from the result. In the reverse order the cell would keep the old
    // length.
    b->Recalculate();
    page->UpdateFeatureRow(*b);
    EXPECT_EQ(page->CellText(0, 2, 5), " 100");

    // Rows are removed by feature id, not by row number. The rows below move up and are
    // renumbered, so b goes from row 2 to row 1 and its first cell reads 1.
    page->RemoveFeatureRow(a->id);
    ASSERT_EQ(page->RowCount(), 1);
    EXPECT_EQ(page->FeatureIdOfRow(1), b->id);
    EXPECT_EQ(page->CellText(0, 1, 0), "1");
    page->RemoveFeatureRow(12345); // none: nothing changes
    EXPECT_EQ(page->RowCount(), 1);
}

// The lengths are 50 and 100. Their mean is 75 and each lies 25 from it, so the deviation is the
// root of (625 + 625) / 2, which is 25: the sum is divided by the number of samples, not by one
// less.
TEST_F(FeaturesPageTest, StatisticsGridShowsTheDocumentsStatistics)
{
    plainLine(0, 0, 30, 40);
    plainLine(0, 0, 60, 80);
    MemoryStore store;
    store.ints["ShowFeatureStats"] = 1;
    task->state(true)->options.showStatistics = true;
    store.ints["FeatStatHeight"] = 120;
    page->LoadSettings(store);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(page->StatisticsShown());
    EXPECT_TRUE(IsWindowVisible(page->StatisticsGrid()));
    // The splitter is checked only if the page has one; the grids have to be right either way.
    if (page->SplitterWindow()) {
        EXPECT_TRUE(IsWindowVisible(page->SplitterWindow()));
    }
    const struct {
        int row;
        const char* heading;
        const char* length;
    } rows[] = {{1, "最小値", " 50"}, {2, "最大値", " 100"}, {3, "レンジ", " 50"}, {4, "平均", " 75"},
        {5, "標準偏差", " 25"}, {6, "合計", " 150"}, {7, "サンプル数", " 2"}};
    for (const auto& r : rows) {
        EXPECT_EQ(page->CellText(1, r.row, 1), r.heading);
        EXPECT_EQ(page->CellText(1, r.row, vtmsur::ColumnOfCode(vtmsur::MDATA_LEN)), r.length) << r.heading;
        // Lines have no area, so the whole column stays blank, including the number of samples,
        // which is not shown as 0.
        EXPECT_EQ(page->CellText(1, r.row, vtmsur::ColumnOfCode(vtmsur::MDATA_AREA)), "") << r.heading;
    }
    EXPECT_EQ(page->CellText(1, 0, 1), " 統計");

    // Layout: 6 pixels from the edges, the statistics at the bottom with
    // their height, 4 pixels below the feature grid.
    RECT f {}, s {};
    GetWindowRect(page->FeatureGrid(), &f);
    GetWindowRect(page->StatisticsGrid(), &s);
    // GetWindowRect gives screen coordinates. Heights and the gap between the grids can be taken
    // from them directly, but distances from the page's edges need the corners in the page's
    // client coordinates.
    POINT fo {f.left, f.top}, so {s.left, s.top};
    ScreenToClient(page->Window(), &fo);
    ScreenToClient(page->Window(), &so);
    EXPECT_EQ(fo.x, 6);
    EXPECT_EQ(fo.y, 6);
    EXPECT_EQ(s.bottom - s.top, 120);
    // With a height of 120 and a margin of 6, the statistics run from 274 to 394 in the page, and
    // the feature grid ends 4 above them, at 270.
    EXPECT_EQ(so.y + 120, 400 - 6);
    EXPECT_EQ(s.top - f.bottom, 4);

    // Hidden: the feature grid fills the page.
    page->SetStatisticsShown(false);
    EXPECT_FALSE(IsWindowVisible(page->StatisticsGrid()));
    if (page->SplitterWindow()) {
        EXPECT_FALSE(IsWindowVisible(page->SplitterWindow()));
    }
    GetWindowRect(page->FeatureGrid(), &f);
    EXPECT_EQ(f.bottom - f.top, 400 - 12);
}

// The features are line, fit point, line, line, so row 3 stands for index 3 and not 2. The
// recorded statement has to carry the index, since a macro addresses the document and knows
// nothing of hidden rows.
TEST_F(FeaturesPageTest, RenamingRecordsTheFeaturesIndex)
{
    plainLine(0, 0, 30, 40);
    fitPoint(10, 10);
    plainLine(0, 10, 30, 40);
    plainLine(0, 20, 30, 40);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(page->RowCount(), 3);
    Recorded::takeStatements();
    // Row 3 is the fourth feature (index 3): the fit point before it has no row.
    ASSERT_TRUE(page->BeginEdit(3, 1));
    EXPECT_TRUE(IsWindowVisible(page->NameEdit()));
    SetWindowText(page->NameEdit(), "外径");
    // The simulated key goes to the window with the focus, so the edit is given it before Enter or
    // Escape is sent.
    SetFocus(page->NameEdit());
    vtsys::harness::keyDown(VK_RETURN);
    vtsys::harness::pumpPending();
    EXPECT_FALSE(IsWindowVisible(page->NameEdit()));
    EXPECT_EQ(document().FeatureAt(3)->name, "外径");
    EXPECT_EQ(page->CellText(0, 3, 1), "外径");
    EXPECT_EQ(Recorded::takeStatements(), std::vector<std::string> {"VtMeasAttrStr(MEAS_SETNAME, 3, \"外径\")"});

    // Escape keeps the name.
    ASSERT_TRUE(page->BeginEdit(1, 1));
    SetWindowText(page->NameEdit(), "X");
    SetFocus(page->NameEdit());
    vtsys::harness::keyDown(VK_ESCAPE);
    vtsys::harness::pumpPending();
    EXPECT_EQ(document().FeatureAt(0)->name, document().FeatureAt(0)->name);
    EXPECT_NE(document().FeatureAt(0)->name, "X");
    EXPECT_TRUE(Recorded::takeStatements().empty());
}

// Only column 1 of a data row can be edited. Header row 0, row -1 and the number and value columns
// are refused, and BeginEdit has to agree with MayEdit on each of them.
TEST_F(FeaturesPageTest, OnlyNamesMayBeEdited)
{
    plainLine(0, 0, 30, 40);
    ASSERT_NO_FATAL_FAILURE(open());
    const struct {
        int row, column;
        bool may;
    } cases[]
        = {{1, 1, true}, {1, 0, false}, {1, 2, false}, {1, 5, false}, {1, 17, false}, {0, 1, false}, {-1, 1, false}};
    for (const auto& c : cases) {
        // MayEdit is static and judges the position alone, without knowing how many rows there
        // are. That a row really has a feature is for BeginEdit and EndEdit to find out, as the
        // last two checks show with row 2 of a one-line table.
        EXPECT_EQ(vtmsur::FeaturesTablePage::MayEdit(c.row, c.column), c.may) << c.row << "," << c.column;
        EXPECT_EQ(page->BeginEdit(c.row, c.column), c.may) << c.row << "," << c.column;
        // Closes the edit the allowed case has opened, so that the next case starts without one.
        // It is also called when none is open.
        page->CancelEdit();
    }
    // A row without a feature has no name to edit.
    EXPECT_FALSE(page->BeginEdit(2, 1));
    EXPECT_FALSE(page->EndEdit(2, "x"));
}

// Selecting rows must reach the drawn objects on the overlay, so these lines come from makeLine.
// The grid adds to its selection: choosing row 1 after row 2 leaves both objects selected until
// one is deselected.
TEST_F(FeaturesPageTest, RowSelectionSelectsTheFeaturesObjects)
{
    vtmsur::MeasurementFeature* a = makeLine(10, 10, 110, 10);
    vtmsur::MeasurementFeature* b = makeLine(10, 60, 110, 60);
    ASSERT_TRUE(a && b);
    vtmsur::SelectArrow(*task);
    ASSERT_NO_FATAL_FAILURE(open());
    page->SetSelectionMode(1);
    ASSERT_EQ(page->RowCount(), 2);
    ASSERT_EQ(selectRow(2), 1);
    EXPECT_TRUE(overlay->IsSelected(objectOf(*b)));
    EXPECT_FALSE(overlay->IsSelected(objectOf(*a)));
    ASSERT_EQ(selectRow(1), 1);
    EXPECT_TRUE(overlay->IsSelected(objectOf(*a)));
    EXPECT_TRUE(overlay->IsSelected(objectOf(*b))) << "added to the selection";
    // Entry 1 is row 2, the line b, as the message counts rows from 0.
    const int entry = 1;
    SendMessage(page->FeatureGrid(), GM_DESELROWS, 1, reinterpret_cast<LPARAM>(&entry));
    EXPECT_FALSE(overlay->IsSelected(objectOf(*b)));
    EXPECT_TRUE(overlay->IsSelected(objectOf(*a)));

    // A feature with no object drawn cannot be selected: a beep, the row
    // deselected.
    plainLine(0, 100, 50, 100);
    page->RebuildFeatureTable(true);
    ASSERT_EQ(page->RowCount(), 3);
    vtsys::harness::clearBeeps();
    EXPECT_EQ(selectRow(3), 1);
    EXPECT_EQ(vtsys::harness::beepCount(), 1u);
    EXPECT_EQ(page->SelectedRows(), std::vector<int> {1}) << "row 3 taken back, row 1 kept";

    // With another tool armed the rows do not reach the image.
    vtmsur::SelectTool(*task, vtmsur::kKindLine);
    // The loop runs over a copy of the selection list, because deselecting changes the list it
    // would otherwise be walking through.
    for (CkGraphObj* o : std::vector<CkGraphObj*>(overlay->GetSelList()))
        overlay->Deselect(o);
    page->SetSelectionMode(1);
    selectRow(2);
    EXPECT_FALSE(overlay->IsSelected(objectOf(*b)));
}

// Deleting needs the arrow. With another tool armed a warning comes and nothing is removed; with
// the arrow and no selection nothing happens at all; with a selection the user's answer decides.
TEST_F(FeaturesPageTest, DeleteKeyAsksWithTheArrowAndWarnsWithAnotherTool)
{
    vtmsur::MeasurementFeature* a = makeLine(10, 10, 110, 10);
    ASSERT_TRUE(makeLine(10, 60, 110, 60));
    ASSERT_TRUE(a);
    vtmsur::SelectTool(*task, vtmsur::kKindLine);
    ASSERT_NO_FATAL_FAILURE(open());
    vtsys::harness::clearShownMessageBoxes();
    page->DeleteKey();
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "図形を削除するには選択矢印を使用して下さい");
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].caption, "ﾏﾆｭｱﾙ測定");
    EXPECT_EQ(document().Count(), 2);

    vtmsur::SelectArrow(*task);
    page->SetSelectionMode(1);
    // Nothing selected: no question.
    vtsys::harness::clearShownMessageBoxes();
    page->DeleteKey();
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());

    ASSERT_EQ(selectRow(1), 1);
    // The box is answered by the responder, so the test never waits for a user. No comes first
    // because it has to leave both features and the selection, which the Yes below then uses
    // without selecting again.
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
    page->DeleteKey();
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(
        vtsys::harness::shownMessageBoxes()[0].text, "選択した図形とそれに関連する図形及び測定データを削除しますか?");
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].caption, "図形を削除しますか?");
    EXPECT_EQ(document().Count(), 2) << "No keeps them";

    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
    page->DeleteKey();
    EXPECT_EQ(document().Count(), 1);
    // The row has gone without a rebuild by the test, and the remaining row carries the id of the
    // feature still in the document.
    EXPECT_EQ(page->RowCount(), 1);
    EXPECT_EQ(page->FeatureIdOfRow(1), document().FeatureAt(0)->id);
}

// Grid 0 is the feature table and grid 1 the statistics. Refused are the header row, the number
// and name columns, row 3 of a table with two, row 8 of the seven statistics, and column 18, one
// past the last.
TEST_F(FeaturesPageTest, MarkingCellsInModeTwo)
{
    plainLine(0, 0, 30, 40);
    plainLine(0, 0, 60, 80);
    ASSERT_NO_FATAL_FAILURE(open());
    // Outside mode 2 nothing is marked.
    page->MarkCell(0, 1, 5);
    EXPECT_TRUE(page->MarkedCells().empty());

    page->SetSelectionMode(2);
    const struct {
        int grid, row, column;
        bool taken;
    } cases[] = {{0, 1, 5, true}, {1, 4, 5, true}, {0, 2, 2, true}, {0, 0, 5, false}, {0, 1, 1, false},
        {0, 1, 0, false}, {0, 3, 5, false}, {1, 8, 5, false}, {0, 1, 18, false}};
    // A running count: a refused cell must leave the list as long as it was, not merely stay out
    // of it.
    size_t expected = 0;
    for (const auto& c : cases) {
        page->MarkCell(c.grid, c.row, c.column);
        expected += c.taken ? 1 : 0;
        ASSERT_EQ(page->MarkedCells().size(), expected) << c.grid << " " << c.row << "," << c.column;
        // A refused cell is compared with the colour of cell 2,9 of the feature table, which no
        // case marks.
        EXPECT_EQ(
            page->CellColour(c.grid, c.row, c.column), c.taken ? vtmsur::kMarkedColour : page->CellColour(0, 2, 9));
    }
    // Marking again unmarks; the order of the others stays.
    page->MarkCell(0, 1, 5);
    // Three cells were marked, and the first is taken out again. The statistics cell, marked
    // second, therefore moves to the front.
    ASSERT_EQ(page->MarkedCells().size(), 2u);
    EXPECT_EQ(page->MarkedCells()[0].grid, 1);
    EXPECT_EQ(page->MarkedCells()[0].row, 4);
    EXPECT_NE(page->CellColour(0, 1, 5), vtmsur::kMarkedColour);

    // A click on a cell marks it; its selection does not stay.
    const int entry = 1 | (4 << 16); // row 2, column 5
    // The entry packs a zero-based row in the low word and the column less one in the high word: 1
    // and 4 are row 2, column 5. The grid is left with no selected cell, so the mark is shown by
    // colour alone.
    SendMessage(page->FeatureGrid(), GM_SELCELLS, 1, reinterpret_cast<LPARAM>(&entry));
    vtsys::harness::pumpPending();
    EXPECT_EQ(page->CellColour(0, 2, 5), vtmsur::kMarkedColour);
    int selected[4] = {};
    EXPECT_EQ(SendMessage(page->FeatureGrid(), GM_GETSELCELLS, 4, reinterpret_cast<LPARAM>(selected)), 0);

    // Entering mode 2 again empties the list.
    page->SetSelectionMode(2);
    EXPECT_TRUE(page->MarkedCells().empty());
}

// Each column gets a width of its own, 40 to 57, so a mix-up between columns would show. The
// widths on screen and the widths kept are separate: collapsing to 3 pixels changes only the
// first, and saving writes the second.
TEST_F(FeaturesPageTest, BasicLayoutCollapsesColumnsAndSavingKeepsTheirWidths)
{
    MemoryStore store;
    std::array<int32_t, vtmsur::kFeatureColumns> stored {};
    for (int i = 0; i < vtmsur::kFeatureColumns; ++i)
        stored[static_cast<size_t>(i)] = 40 + i;
    store.setBinary("FeatColWidths", stored.data(), sizeof stored);
    store.setInt("FeatStatHeight", 77);
    state->layout = 0;
    page->LoadSettings(store);
    ASSERT_NO_FATAL_FAILURE(open());
    // Position, radius, start, end, perpendicular distance and count: 3 pixels.
    const bool collapsed[vtmsur::kFeatureColumns] = {false, false, true, true, false, false, true, true, true, true,
        true, false, false, false, false, false, true, true};
    for (int c = 0; c < vtmsur::kFeatureColumns; ++c)
        EXPECT_EQ(page->ColumnWidths()[static_cast<size_t>(c)], collapsed[c] ? 3 : 40 + c) << c;
    page->ApplyColumnWidths(); // again in the basic layout: still their widths underneath
    MemoryStore saved;
    page->SaveSettings(saved);
    // Had the second ApplyColumnWidths taken the shown widths as the kept ones, the collapsed
    // columns would be saved as 3 and lost for the advanced layout.
    EXPECT_EQ(saved.widths(), stored);
    EXPECT_EQ(saved.ints["FeatStatHeight"], 77);

    // The advanced layout gives them back.
    state->layout = 1;
    page->ApplyColumnWidths();
    for (int c = 0; c < vtmsur::kFeatureColumns; ++c)
        EXPECT_EQ(page->ColumnWidths()[static_cast<size_t>(c)], 40 + c) << c;
}

// Clicks must land on the column that is visibly there. The same x is clicked in both layouts, and
// the expected column follows from adding up the widths, so a grid still measuring with the old
// widths would mark the wrong cell.
TEST_F(FeaturesPageTest, TheBasicLayoutHidesTheCollapsedColumnsFromClicksAndTheEditSitsOnTheName)
{
    // The default widths: 20 for the row number, 120 for the name, 90 for
    // each value; in the basic layout the columns of codes 0, 1, 4-8, 14
    // and 15 (table columns 2, 3, 6-10, 16, 17) are 3 pixels wide.
    auto widthOf = [](int column, bool basic) {
        const bool collapsed
            = column == 2 || column == 3 || (column >= 6 && column <= 10) || column == 16 || column == 17;
        return column == 0 ? 20 : column == 1 ? 120 : basic && collapsed ? 3 : 90;
    };
    plainLine(0, 0, 30, 40);
    task->state(true)->options.showStatistics = true;
    MemoryStore store;
    store.ints["FeatStatHeight"] = 120;
    state->layout = 0;
    page->LoadSettings(store);
    ASSERT_NO_FATAL_FAILURE(open());
    page->SetSelectionMode(2);
    const HWND cells = GetDlgItem(page->FeatureGrid(), 2);
    ASSERT_NE(cells, nullptr);

    for (bool basic : {true, false}) {
        SCOPED_TRACE(basic ? "basic" : "advanced");
        state->layout = basic ? 0 : 1;
        page->ApplyColumnWidths();
        // Both grids: the table's columns 1-17 at their widths.
        std::vector<int> expected;
        for (int c = 1; c < vtmsur::kFeatureColumns; ++c)
            expected.push_back(widthOf(c, basic));
        for (HWND grid : {page->FeatureGrid(), page->StatisticsGrid()}) {
            // The entries start at -1, so a width the grid did not fill in cannot pass for a real
            // one. The row-number column is not among these 17.
            std::vector<int> widths(17, -1);
            SendMessage(grid, GM_GETCOLUMNWIDTHS, 17, reinterpret_cast<LPARAM>(widths.data()));
            EXPECT_EQ(widths, expected);
        }
        // Where the value columns stand in the advanced layout, from the
        // cell pane's left: x = 120 + 90 x (column - 2).
        struct Case {
            int advancedColumn; // the column under x in the advanced layout
            int basicColumn;    // and in the basic one
        };
        // In the basic layout the name ends at 120, columns 2 and 3 take 6 pixels, and 4 and 5 run
        // from 126 to 306. Columns 6 to 10 take 15 more, so 11 starts at 321 and 12 at 411. The
        // clicks at 165, 255, 345 and 435 thus hit 4, 5, 11 and 12.
        const Case cases[] = {{2, 4}, {3, 5}, {4, 11}, {5, 12}};
        for (const Case& c : cases) {
            const int x = 120 + 90 * (c.advancedColumn - 2) + 45;
            const int column = basic ? c.basicColumn : c.advancedColumn;
            SendMessage(cells, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 3));
            SendMessage(cells, WM_LBUTTONUP, 0, MAKELPARAM(x, 3));
            vtsys::harness::pumpPending();
            const auto marked = page->MarkedCells();
            ASSERT_EQ(marked.size(), 1u) << x;
            EXPECT_EQ(marked[0].row, 1);
            EXPECT_EQ(marked[0].column, column) << x;
            EXPECT_EQ(marked[0].grid, 0);
            // MarkCell toggles, so this empties the list and the next click again leaves exactly
            // one marked cell.
            page->MarkCell(0, 1, column); // unmarked again
        }
        // The pixels of a collapsed column go to the next one shown.
        if (basic) {
            // x = 121 lies in column 2, which covers 120 to 122 here. Columns 2 and 3 are both
            // collapsed, so the click goes on to column 4.
            SendMessage(cells, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(121, 3));
            SendMessage(cells, WM_LBUTTONUP, 0, MAKELPARAM(121, 3));
            vtsys::harness::pumpPending();
            ASSERT_EQ(page->MarkedCells().size(), 1u);
            EXPECT_EQ(page->MarkedCells()[0].column, 4);
            page->MarkCell(0, 1, 4);
        }
    }

    // The name edit lies over the name cell of its row.
    page->SetSelectionMode(0);
    ASSERT_TRUE(page->BeginEdit(1, 1));
    RECT pane {}, edit {};
    GetWindowRect(cells, &pane);
    GetWindowRect(page->NameEdit(), &edit);
    EXPECT_EQ(edit.left, pane.left);
    EXPECT_EQ(edit.top, pane.top);
    EXPECT_EQ(edit.right - edit.left, 120);
    page->CancelEdit();
}

// One bad width falls back to that column's default and leaves the other 17 as stored. The bad
// values lie on both sides of the range, and they hit the first, a middle and the last column.
TEST_F(FeaturesPageTest, StoredWidthsWithOneBadEntryKeepTheOthers)
{
    const struct {
        int column, value;
    } cases[] = {{5, 1000}, {0, -3}, {17, 5000}};
    for (const auto& c : cases) {
        MemoryStore store;
        std::array<int32_t, vtmsur::kFeatureColumns> stored {};
        for (int i = 0; i < vtmsur::kFeatureColumns; ++i)
            stored[static_cast<size_t>(i)] = 30 + i;
        stored[static_cast<size_t>(c.column)] = c.value;
        store.setBinary("FeatColWidths", stored.data(), sizeof stored);
        store.setInt("FeatStatHeight", 1001); // out of range: 40
        // A new page for each case, so no width loaded by the case before can hide a missing
        // default. Loading needs no window.
        vtmsur::FeaturesTablePage fresh(*task);
        fresh.LoadSettings(store);
        for (int i = 0; i < vtmsur::kFeatureColumns; ++i) {
            const int expected
                = i == c.column ? vtmsur::FeatureTableLayout::kDefaultWidths[static_cast<size_t>(i)] : 30 + i;
            EXPECT_EQ(fresh.Layout().widths[static_cast<size_t>(i)], expected) << "column " << i;
        }
        EXPECT_EQ(fresh.Layout().statHeight, 40);
    }
    // Fewer than 72 bytes: the defaults.
    MemoryStore shortStore;
    // This length is refused as a whole: the ten widths the 40 bytes could hold are not used in
    // part.
    shortStore.binaries["FeatColWidths"] = std::string(40, '\x10');
    vtmsur::FeaturesTablePage fresh(*task);
    fresh.LoadSettings(shortStore);
    EXPECT_EQ(fresh.Layout().widths, vtmsur::FeatureTableLayout::kDefaultWidths);
}

// In the first case the key is left out of the store, which must read as off, while 7 and -1 are
// present but out of range and read as on. The two faults therefore have different results.
TEST_F(FeaturesPageTest, StatisticsShownOnlyWhenTheSettingSaysSo)
{
    // 0 when missing, 1 when out of range.
    const struct {
        bool stored;
        int value;
        bool shown;
    } cases[] = {{false, 0, false}, {true, 0, false}, {true, 1, true}, {true, 7, true}, {true, -1, true}};
    for (const auto& c : cases) {
        MemoryStore store;
        if (c.stored)
            store.ints["ShowFeatureStats"] = c.value;
        // The options keep the setting; the page shows what they say.
        task->state(true)->options = vtmsur::LoadOptions(store);
        vtmsur::FeaturesTablePage fresh(*task);
        fresh.LoadSettings(store);
        EXPECT_EQ(fresh.StatisticsShown(), c.shown) << c.stored << " " << c.value;
    }
}

// The lengths run through 3 to 99, since i % 97 goes from 0 to 96, so minimum and maximum are
// known without a calculation. The last line has 9999 % 97 = 8 and a length of 11.
TEST_F(FeaturesPageTest, TenThousandFeatures)
{
    for (int i = 0; i < 10000; ++i)
        ASSERT_TRUE(plainLine(0, i % 300, 3 + i % 97, i % 300));
    MemoryStore store;
    store.ints["ShowFeatureStats"] = 1;
    task->state(true)->options.showStatistics = true;
    page->LoadSettings(store);
    vtmsur::SelectArrow(*task);
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(page->RowCount(), 10000);
    EXPECT_EQ(page->CellText(0, 10000, 0), "10000");
    EXPECT_EQ(page->CellText(0, 10000, 1), document().FeatureAt(9999)->name);
    EXPECT_EQ(page->CellText(0, 10000, vtmsur::ColumnOfCode(vtmsur::MDATA_LEN)), " " + std::to_string(3 + 9999 % 97));
    EXPECT_EQ(page->CellText(1, vtmsur::kStatSamples, vtmsur::ColumnOfCode(vtmsur::MDATA_LEN)), " 10000");
    EXPECT_EQ(page->CellText(1, vtmsur::kStatMaximum, vtmsur::ColumnOfCode(vtmsur::MDATA_LEN)), " 99");
    EXPECT_EQ(page->CellText(1, vtmsur::kStatMinimum, vtmsur::ColumnOfCode(vtmsur::MDATA_LEN)), " 3");
    // Makes the grids paint now, so that drawing a table of this size is part of the test.
    UpdateWindow(page->Window());
    page->SelectFeatureRow(9999, false);
    EXPECT_EQ(page->SelectedRows(), std::vector<int> {10000});
    // Removing the first row is the widest case, as every row after it moves up: the last one is
    // now numbered 9999.
    page->RemoveFeatureRow(document().FeatureAt(0)->id);
    EXPECT_EQ(page->RowCount(), 9999);
    EXPECT_EQ(page->CellText(0, 9999, 0), "9999");
}

// A child of a grid item: its horizontal scroll bar, or its cell pane
// (the grid's child 2).
HWND horizontalBarOf(HWND item)
{
    // Looks at direct children only and gives null if none fits. A horizontal bar has no style bit
    // of its own, as SBS_HORZ is 0, so it is recognised by the absence of SBS_VERT.
    for (HWND c = GetWindow(item, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char name[32] = {};
        GetClassName(c, name, sizeof name);
        if (std::strcmp(name, "SCROLLBAR") == 0 && !(GetWindowLongPtr(c, GWL_STYLE) & SBS_VERT))
            return c;
    }
    return nullptr;
}

TEST_F(FeaturesPageTest, TheStatisticsFollowTheFeatureTableSideways)
{
    plainLine(0, 0, 30, 40);
    MemoryStore store;
    store.ints["ShowFeatureStats"] = 1;
    task->state(true)->options.showStatistics = true;
    store.ints["FeatStatHeight"] = 120;
    state->layout = 1; // every column at its width: more than a pane of them
    page->LoadSettings(store);
    ASSERT_NO_FATAL_FAILURE(open());
    // The two grids have separate bars. Only the feature grid is sent scroll messages, so the
    // second bar can move only if the page passes the position on.
    const HWND fbar = horizontalBarOf(page->FeatureGrid()), sbar = horizontalBarOf(page->StatisticsGrid());
    ASSERT_TRUE(fbar && sbar);
    for (int i = 0; i < 3; ++i)
        SendMessage(page->FeatureGrid(), WM_HSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(fbar));
    EXPECT_EQ(GetScrollPos(fbar, SB_CTL), 3);
    EXPECT_EQ(GetScrollPos(sbar, SB_CTL), 3);
    // A thumb message carries its position in the high word, here 5. Ending the scroll must leave
    // both bars there, and one step back then gives 4.
    SendMessage(page->FeatureGrid(), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5), reinterpret_cast<LPARAM>(fbar));
    SendMessage(page->FeatureGrid(), WM_HSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(fbar));
    EXPECT_EQ(GetScrollPos(fbar, SB_CTL), 5);
    EXPECT_EQ(GetScrollPos(sbar, SB_CTL), 5);
    SendMessage(page->FeatureGrid(), WM_HSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(fbar));
    EXPECT_EQ(GetScrollPos(sbar, SB_CTL), 4);
}

// Goes through the mouse and keyboard on the grid's cell pane instead of calling BeginEdit and
// DeleteKey, so the way from the grid's input to those actions is covered too.
TEST_F(FeaturesPageTest, DoubleClickRenamesAndTheDeleteKeyAsksOnTheGrid)
{
    ASSERT_TRUE(makeLine(10, 10, 110, 10));
    ASSERT_TRUE(makeLine(10, 60, 110, 60));
    vtmsur::SelectArrow(*task);
    ASSERT_NO_FATAL_FAILURE(open());
    Recorded::takeStatements();
    const HWND cells = GetDlgItem(page->FeatureGrid(), 2);
    ASSERT_NE(cells, nullptr);
    // The first data row is at the top of the cell pane.
    vtsys::harness::doubleClick(cells, 5, 3);
    vtsys::harness::pumpPending();
    ASSERT_TRUE(IsWindowVisible(page->NameEdit()));
    EXPECT_EQ(page->SelectedRows(), std::vector<int> {1}) << "the double click leaves its row selected";
    // No SetFocus here, unlike in the other rename test: Enter reaches the edit only if the double
    // click has given it the focus.
    SendMessage(page->NameEdit(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Edge A"));
    vtsys::harness::keyDown(VK_RETURN);
    vtsys::harness::pumpPending();
    EXPECT_EQ(document().FeatureAt(0)->name, "Edge A");
    const std::vector<std::string> recorded = Recorded::takeStatements();
    ASSERT_FALSE(recorded.empty());
    // Only the last statement is compared, because the double click also selects the row and that
    // may be recorded before the rename.
    EXPECT_EQ(recorded.back(), "VtMeasAttrStr(MEAS_SETNAME, 0, \"Edge A\")");

    // The Delete key on the grid, row 1 still selected: the question,
    // answered No.
    ASSERT_EQ(page->SelectedRows(), std::vector<int> {1});
    vtsys::harness::clearShownMessageBoxes();
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
    // The focus is moved to the cell pane, so that the Delete key is handled by the grid as a
    // request to delete the selected feature.
    SetFocus(cells);
    vtsys::harness::keyDown(VK_DELETE);
    vtsys::harness::pumpPending();
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].caption, "図形を削除しますか?");
    EXPECT_EQ(document().Count(), 2);
}

} // namespace
} // namespace meastest
