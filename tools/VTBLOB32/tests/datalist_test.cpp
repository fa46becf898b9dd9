// The data list window in the program's process (its grid's corner caption
// and row titles as the grid writes them out, its sort controls, its row
// selection) and VtBlbShowData from BASIC macros run headless.
#include "batch_run.h"
#include "engine_fixture.h"

#include "datalist.h"
#include "ui/zoom.h"
#include "ksgrid_grid.h"
#include "vtproto/apprequest.h"
#include "square_macro.h"

#include <vtsys/harness.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace datalisttest {

using enginetest::boxes;

constexpr int kGrid = 1068;
constexpr int kKeyList = 1501;
constexpr int kAscending = 403;
constexpr int kDescending = 404;
constexpr int kUnsorted = 405;
constexpr int kFind = 3030;
constexpr int kScroll = 3031;

class DataList : public enginetest::CountTool {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CountTool::SetUp());
        d = enginetest::testEntries<blob::DataListEntries>(module, "BlobDataListEntries");
        ASSERT_NE(d, nullptr);
        grid = LoadLibrary("KSGRID32");
        ASSERT_NE(grid, nullptr);
        toHandle = reinterpret_cast<HGLOBAL (*)(HWND, LONG)>(GetProcAddress(grid, "GridToHandle"));
        ASSERT_NE(toHandle, nullptr);
        vtsys::harness::clearBeeps();
    }

    void TearDown() override
    {
        blob::Tool& t = e->tool();
        if (t.dataList && IsWindow(t.dataList))
            DestroyWindow(t.dataList);
        CountTool::TearDown();
        if (grid)
            FreeLibrary(grid);
    }

    // `ranges` ranges of 30 grey levels each from 40 on, one box of the
    // range's middle level a range, left to right, 10 x 10.
    void countRanges(int ranges)
    {
        blob::CountState& def = defaults();
        def.rangeCount = ranges;
        std::vector<enginetest::Box> list;
        for (int r = 0; r < ranges; ++r) {
            def.ranges[r].low[0] = static_cast<float>(40 + 30 * r);
            def.ranges[r].high[0] = static_cast<float>(40 + 30 * r + 29);
            list.push_back({2 + 14 * r, 2, 11 + 14 * r, 11, 55.0 + 30 * r});
        }
        openImage(64, 32, IMC_GRAY, boxes(list));
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        for (int r = 0; r < ranges; ++r)
            ASSERT_EQ(objects(r), 1) << "range " << r;
    }

    HWND open()
    {
        d->openDataList();
        return e->tool().dataList;
    }

    // The grid's text as it writes it out (title line first).
    std::string gridText(HWND window)
    {
        HGLOBAL block = toHandle(GetDlgItem(window, kGrid), 0);
        if (!block)
            return {};
        const char* text = static_cast<const char*>(GlobalLock(block));
        std::string s = text ? text : "";
        GlobalUnlock(block);
        GlobalFree(block);
        return s;
    }

    void click(HWND window, int id)
    {
        CheckRadioButton(window, kAscending, kUnsorted, id);
        SendMessage(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    }

    // Chooses the key list's item of measurement `id`.
    void chooseKey(HWND window, int id)
    {
        const LRESULT n = SendDlgItemMessage(window, kKeyList, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
            if (SendDlgItemMessage(window, kKeyList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == id) {
                SendDlgItemMessage(window, kKeyList, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
                SendMessage(window, WM_COMMAND, MAKEWPARAM(kKeyList, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(window, kKeyList)));
                return;
            }
        ADD_FAILURE() << "no key item of measurement " << id;
    }

    std::vector<int> rowObjects()
    {
        std::vector<int> list;
        const blob::CountState* r = record();
        for (LONG i = 0; r && r->sortedIndex && i < r->sortedCount; ++i)
            list.push_back(r->sortedIndex[i]);
        return list;
    }

    const blob::DataListEntries* d = nullptr;
    HMODULE grid = nullptr;
    HGLOBAL (*toHandle)(HWND, LONG) = nullptr;
};

std::string firstField(const std::string& text)
{
    return text.substr(0, text.find('\t'));
}

// The field without the blanks the grid pads it with.
std::string trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s.substr(std::min(s.find_first_not_of(' '), s.size()));
}

// The corner caption: "Obj.#" with one range, "Obj.# (Rge)" with more.
TEST_F(DataList, cornerCaptionNamesTheRangeWithSeveralRanges)
{
    struct Case {
        int ranges;
        const char* caption;
        const char* firstRowTitle;
    };
    for (const Case c : {Case {1, "Obj.#", "1"}, Case {3, "Obj.# (Rge)", "1 ( 1)"}}) {
        SCOPED_TRACE(c.ranges);
        if (HWND old = e->tool().dataList)
            DestroyWindow(old);
        countRanges(c.ranges);
        HWND w = open();
        ASSERT_NE(w, nullptr);
        const std::string text = gridText(w);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(trimmed(firstField(text)), c.caption) << text;
        const size_t second = text.find('\n');
        ASSERT_NE(second, std::string::npos);
        EXPECT_EQ(trimmed(firstField(text.substr(second + 1))), c.firstRowTitle) << text;
        // One row a range's object; one column a measurement (AREA,
        // CENTRX, CENTRY, DENSITY).
        size_t lines = 0;
        for (char ch : text)
            lines += ch == '\n';
        EXPECT_EQ(lines, static_cast<size_t>(1 + c.ranges)) << text;
    }
}

// Row titles from a record's rows: with several ranges the object and
// range numbers and a filled corner in the range's colour, with one range
// the object number alone; rows past the lists are not answered.
TEST_F(DataList, rowTitlesShowObjectAndRange)
{
    blob::CountState r {};
    WORD index[] = {0, 3, 41};
    BYTE range[] = {0, 1, 1};
    r.sortedIndex = index;
    r.sortedRange = range;
    r.sortedCount = 3;
    r.ranges[1].colour[0] = 0x30; // blue
    r.ranges[1].colour[1] = 0x20; // green
    r.ranges[1].colour[2] = 0x10; // red
    struct Case {
        int ranges, row;
        const char* text;
        int symbol, background;
    };
    const Case cases[] = {
        {2, 1, "    4 ( 2)", 1, 0x302010},
        {2, 2, "   42 ( 2)", 1, 0x302010},
        {1, 1, "    4", 0, -1},
        {1, 0, "    1", 0, -1},
        {2, 3, "untouched", 0, -1},
        {2, -1, "untouched", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ranges << " ranges, row " << c.row);
        r.rangeCount = c.ranges;
        GridRequest q {};
        q.code = GRQ_ROW_TITLE;
        q.row = c.row;
        q.background = -1;
        std::snprintf(q.text, sizeof q.text, "untouched");
        d->dataListRowTitle(&q, &r);
        EXPECT_STREQ(q.text, c.text);
        EXPECT_EQ(q.symbol, c.symbol);
        EXPECT_EQ(q.background, c.background);
    }
    // Without lists nothing is answered.
    r.sortedIndex = nullptr;
    GridRequest q {};
    q.row = 0;
    d->dataListRowTitle(&q, &r);
    EXPECT_STREQ(q.text, "");
}

// Cells: the value of the column's measurement for the row's object; a
// row whose range has no set is not answered.
TEST_F(DataList, cellsHoldTheColumnsMeasurement)
{
    countRanges(2);
    HWND w = open();
    ASSERT_NE(w, nullptr);
    blob::CountState* r = record();
    ASSERT_EQ(r->sortedCount, 2);
    struct Case {
        int row, id;
        bool answered;
        double value;
    };
    // Range 1's box at columns 2..11, range 2's at 16..25: CENTRX 6.5 and
    // 20.5, AREA 100, DENSITY the box's level.
    const Case cases[] = {
        {0, OPXBLB_M_AREA, true, 100},
        {1, OPXBLB_M_CENTRX, true, 20.5},
        {0, OPXBLB_M_CENTRX, true, 6.5},
        {1, OPXBLB_M_DENSITY, true, 85},
        {2, OPXBLB_M_AREA, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << " id " << c.id);
        GridRequest q {};
        q.code = GRQ_CELL;
        q.row = c.row;
        q.columnData = c.id;
        d->dataListCellValue(r, &q);
        EXPECT_EQ(q.hasValue != 0, c.answered);
        if (c.answered) {
            EXPECT_DOUBLE_EQ(q.value, c.value);
        }
    }
}

// Descending, then another key: the new key sorts descending too; the
// radio buttons and the key list show the record's sort key.
TEST_F(DataList, anotherKeyKeepsTheDirection)
{
    // Areas 20, 50, 80 left to right; heights 4, 10, 8 (CENTRY 3.5, 6.5, 5.5).
    openImage(64, 32, IMC_GRAY, boxes({{2, 2, 6, 5, 200}, {9, 2, 13, 11, 200}, {16, 2, 25, 9, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    HWND w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(w, kUnsorted), BST_CHECKED);
    EXPECT_EQ(record()->sortKey & 0xFF, OPXBLB_M_AREA) << "the first enabled measurement becomes the key";
    EXPECT_EQ(rowObjects(), (std::vector<int> {0, 1, 2}));
    click(w, kDescending);
    EXPECT_EQ(record()->sortKey, 0x100 | OPXBLB_M_AREA);
    EXPECT_EQ(rowObjects(), (std::vector<int> {2, 1, 0}));
    chooseKey(w, OPXBLB_M_CENTRY);
    EXPECT_EQ(record()->sortKey, 0x100 | OPXBLB_M_CENTRY);
    EXPECT_EQ(rowObjects(), (std::vector<int> {1, 2, 0}));
    click(w, kAscending);
    EXPECT_EQ(record()->sortKey, 0x200 | OPXBLB_M_CENTRY);
    EXPECT_EQ(rowObjects(), (std::vector<int> {0, 2, 1}));
    click(w, kUnsorted);
    EXPECT_EQ(record()->sortKey, OPXBLB_M_CENTRY);
    EXPECT_EQ(rowObjects(), (std::vector<int> {0, 1, 2}));

    // A refresh rebuilds the key list and shows the direction.
    record()->sortKey = 0x100 | OPXBLB_M_DENSITY;
    d->fillDataListRows(w, 1);
    EXPECT_EQ(IsDlgButtonChecked(w, kDescending), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(w, kUnsorted), BST_UNCHECKED);
    const LRESULT item = SendDlgItemMessage(w, kKeyList, CB_GETCURSEL, 0, 0);
    EXPECT_EQ(SendDlgItemMessage(w, kKeyList, CB_GETITEMDATA, static_cast<WPARAM>(item), 0), OPXBLB_M_DENSITY);
    // A key that is not measured becomes the first measured one, keeping
    // the direction.
    record()->sortKey = 0x200 | OPXBLB_M_PERIMETER;
    d->fillDataListRows(w, 1);
    EXPECT_EQ(record()->sortKey, 0x200 | OPXBLB_M_AREA);
    EXPECT_EQ(IsDlgButtonChecked(w, kAscending), BST_CHECKED);
}

// Selecting a row locates its object: with Find and Scroll the view moves
// to an object outside it; deselecting does nothing; Scroll follows Find.
TEST_F(DataList, selectingARowLocatesItsObject)
{
    openImage(1000, 1000, IMC_GRAY, boxes({{100, 100, 109, 109, 200}, {800, 100, 809, 109, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    HWND w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(w, kFind), BST_CHECKED);
    CheckDlgButton(w, kFind, BST_UNCHECKED);
    SendMessage(w, WM_COMMAND, MAKEWPARAM(kFind, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kScroll)));
    CheckDlgButton(w, kFind, BST_CHECKED);
    SendMessage(w, WM_COMMAND, MAKEWPARAM(kFind, BN_CLICKED), 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(w, kScroll)));
    CheckDlgButton(w, kScroll, BST_CHECKED);

    HWND view = reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0));
    ASSERT_NE(view, nullptr);
    SetZoomFactor(view, 1);
    auto origin = [&] {
        POINT p {0, 0};
        PointListRequest r {view, &p, &p, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_IMAGE, reinterpret_cast<LPARAM>(&r));
        return p;
    };
    const POINT start = origin();
    ASSERT_LT(start.x, 100) << "the view starts at the image's left";
    auto select = [&](int row, int state) {
        GridRequest q {};
        q.code = GRQ_ROW_SELECTION;
        q.row = row;
        q.state = state;
        SendMessage(w, WM_COMMAND, kGrid, reinterpret_cast<LPARAM>(&q));
    };
    select(1, 0);
    EXPECT_EQ(origin().x, start.x) << "a deselected row moves nothing";
    EXPECT_EQ(vtsys::harness::beepCount(), 0u);
    // Find without Scroll: the object right of the view beeps, the view stays.
    CheckDlgButton(w, kScroll, BST_UNCHECKED);
    select(1, GRID_STATE_SELECTED);
    EXPECT_EQ(vtsys::harness::beepCount(), 1u) << "an object right of the view beeps";
    EXPECT_EQ(origin().x, start.x);
    // With Scroll the view moves first: the object is then inside it.
    CheckDlgButton(w, kScroll, BST_CHECKED);
    select(1, GRID_STATE_SELECTED);
    EXPECT_GT(origin().x, 500) << "the view moved to the object at 800";
    EXPECT_EQ(vtsys::harness::beepCount(), 1u);
    select(7, GRID_STATE_SELECTED);
    EXPECT_EQ(vtsys::harness::beepCount(), 1u) << "a row past the list does nothing";
}

// Opening and closing are recorded; a second open only activates; the
// menu holds the file commands and 9999 closes.
TEST_F(DataList, openCloseAndMenu)
{
    openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ResetStatementBuffer();
    HWND w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(RecordedText(), statement("VtBlbShowData(1)"));
    EXPECT_EQ(open(), w);
    EXPECT_EQ(RecordedText(), statement("VtBlbShowData(1)")) << "an open list is not opened again";
    HMENU bar = GetMenu(w);
    ASSERT_NE(bar, nullptr);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    for (UINT id : {7000u, 7001u, 7004u, 118u, 7005u, 2007u, 2008u, 9999u})
        EXPECT_NE(GetMenuState(file, id, MF_BYCOMMAND), static_cast<UINT>(-1)) << id;
    ResetStatementBuffer();
    SendMessage(w, WM_COMMAND, 9999, 0);
    EXPECT_EQ(e->tool().dataList, nullptr);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(RecordedText(), statement("VtBlbShowData(0)"));
}

// Copy data (7004): the grid's text with every title on the clipboard, and
// the statement with the flags of a copy of the table and its row titles.
TEST_F(DataList, copyDataPutsTheTableOnTheClipboardAndRecordsIt)
{
    countRanges(2);
    HWND w = open();
    ASSERT_NE(w, nullptr);
    ResetStatementBuffer();
    SendMessage(w, WM_COMMAND, 7004, 0);
    EXPECT_EQ(RecordedText(), statement("VtBlbSaveData(\"\",  S_CLIPBOARD+S_HEADER+S_Y_AXIS)"));
    std::string text;
    ASSERT_TRUE(OpenClipboard(w));
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            text = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    EXPECT_EQ(text, gridText(w)) << "the caption, the column titles and the row titles, as the grid writes them";
    EXPECT_EQ(trimmed(firstField(text)), "Obj.# (Rge)") << text;
}

// The list answers for the active image's record only: once that record
// is freed with its image, a request of the grid reads nothing of it.
TEST_F(DataList, RegressionRowsOfAFreedRecordAreNotRead)
{
    countRanges(1);
    HWND w = open();
    ASSERT_NE(w, nullptr);
    blob::CountState* r = record();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->sortedCount, 1);
    CorImgDeleteData(images.back(), BLOB_STATE_TAG);
    e->freeCountState(r);
    for (int code : {GRQ_ROW_TITLE, GRQ_CELL, GRQ_ROW_SELECTION}) {
        GridRequest q {};
        q.code = code;
        q.row = 0;
        q.columnData = OPXBLB_M_AREA;
        q.state = GRID_STATE_SELECTED;
        std::snprintf(q.text, sizeof q.text, "untouched");
        SendMessage(w, WM_COMMAND, kGrid, reinterpret_cast<LPARAM>(&q));
        EXPECT_STREQ(q.text, "untouched") << code;
        EXPECT_EQ(q.hasValue, 0) << code;
    }
}

// Without objects the list shows no grid and the sort commands change
// nothing.
TEST_F(DataList, withoutObjectsTheAreaIsEmpty)
{
    openSquare();
    HWND w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gridText(w), "");
    click(w, kDescending);
    EXPECT_EQ(record(), nullptr) << "no record was made";
    EXPECT_EQ(defaults().sortKey & 0x300, 0);
}

// ---- VtBlbShowData from BASIC ----------------------------------------------------------------

TEST(DataListMacro, showDataAnswersByWindowAndObjects)
{
    const std::string script = std::string(kSquareSub)
        + "Sub Main()\r\n"
          " Dim r As Long\r\n"
          " Show \"no image 1\", VtBlbShowData(1)\r\n"
          " Show \"no image 0\", VtBlbShowData(0)\r\n"
          " Show \"no image 2\", VtBlbShowData(2)\r\n"
          " Square\r\n"
          " Show \"no objects 1\", VtBlbShowData(1)\r\n"
          " Show \"no objects 0\", VtBlbShowData(0)\r\n"
          " r = VtBlbSetRange(100, 255)\r\n"
          " r = VtBlbCount()\r\n"
          " Show \"open\", VtBlbShowData(1)\r\n"
          " Show \"open again\", VtBlbShowData(1)\r\n"
          " Show \"other value\", VtBlbShowData(7)\r\n"
          " Show \"negative\", VtBlbShowData(-1)\r\n"
          " Show \"close closed\", VtBlbShowData(0)\r\n"
          " Show \"reopen\", VtBlbShowData(1)\r\n"
          " Show \"close\", VtBlbShowData(0)\r\n"
          " r = VtBlbDelete()\r\n"
          " Show \"deleted 1\", VtBlbShowData(1)\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Main", script);
    EXPECT_EQ(o.status, 0) << o.err;
    const std::vector<std::pair<std::string, int>> expected = {
        {"no image 1", -6},
        {"no image 0", 0},
        {"no image 2", 0},
        {"no objects 1", -10},
        {"no objects 0", 0},
        {"open", 0},
        {"open again", 0},
        {"other value", 0},
        {"negative", 0},
        {"close closed", 0},
        {"reopen", 0},
        {"close", 0},
        {"deleted 1", -10},
    };
    std::string want;
    for (const auto& [name, result] : expected)
        want += name + " " + std::to_string(result) + "\n";
    // The tool's warnings reach standard output too: only the shown lines.
    std::string got;
    for (size_t at = 0; at < o.out.size();) {
        const size_t end = std::min(o.out.find('\n', at), o.out.size());
        const std::string line = o.out.substr(at, end - at + 1);
        at = end + 1;
        for (const auto& item : expected)
            if (line.rfind(item.first + " ", 0) == 0) {
                got += line;
                break;
            }
    }
    EXPECT_EQ(got, want) << o.out << o.err;
}

} // namespace datalisttest
