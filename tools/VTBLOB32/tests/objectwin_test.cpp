// The object window, the data list's rows and their order, and locating
// objects, in the program's process: images drawn box by box, counted by
// the tool, the rows read back from the record, the view's origin read
// through the program's own point conversion, beeps counted by the window
// layer.
#include "engine_fixture.h"

#include "datalist.h"
#include "ui/zoom.h"
#include "ksedit.h"
#include "vtproto/apprequest.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace objectwintest {

using enginetest::boxes;

// The order an exchange sort gives that swaps neighbours only when the
// first is smaller (descending) or larger (ascending), pass after pass
// until a pass swaps nothing: the order the rows must have.
std::vector<int> bubbleOrder(std::vector<float> values, bool descending)
{
    std::vector<int> order(values.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < values.size(); ++i) {
            const bool swap = descending ? values[i] < values[i + 1] : values[i] > values[i + 1];
            if (swap) {
                std::swap(values[i], values[i + 1]);
                std::swap(order[i], order[i + 1]);
                swapped = true;
            }
        }
    }
    return order;
}

class ObjectRows : public enginetest::CountTool {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CountTool::SetUp());
        d = enginetest::testEntries<blob::DataListEntries>(module, "BlobDataListEntries");
        ASSERT_NE(d, nullptr);
        vtsys::harness::clearBeeps();
    }

    void TearDown() override
    {
        blob::Tool& t = e->tool();
        for (HWND w : {t.dataList, t.objectWindow})
            if (w && IsWindow(w))
                DestroyWindow(w);
        CountTool::TearDown();
    }

    // The rows of the record as (range, object) pairs.
    std::vector<std::pair<int, int>> rows()
    {
        std::vector<std::pair<int, int>> list;
        const blob::CountState* r = record();
        if (!r || !r->sortedIndex || !r->sortedRange)
            return list;
        for (LONG i = 0; i < r->sortedCount; ++i)
            list.emplace_back(r->sortedRange[i], r->sortedIndex[i]);
        return list;
    }

    // Five boxes of 200 along one band, in scan order left to right, with
    // the areas 20, 50, 20, 80, 50.
    void countFiveBoxes()
    {
        openImage(64, 32, IMC_GRAY,
            boxes({{2, 2, 5, 6, 200}, {8, 2, 12, 11, 200}, {15, 2, 18, 6, 200}, {21, 2, 28, 11, 200},
                {31, 2, 35, 11, 200}}));
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        ASSERT_EQ(objects(), 5);
    }

    // Two ranges: 128 (range 1 of 100-150) boxes of 20 and 50 pixels, 220
    // (range 2 of 200-255) boxes of 50 and 20 pixels, left to right.
    void countTwoRanges()
    {
        blob::CountState& def = defaults();
        def.rangeCount = 2;
        def.ranges[0].low[0] = 100;
        def.ranges[0].high[0] = 150;
        def.ranges[1].low[0] = 200;
        def.ranges[1].high[0] = 255;
        openImage(64, 32, IMC_GRAY,
            boxes({{2, 2, 5, 6, 128}, {8, 2, 12, 11, 128}, {15, 2, 19, 11, 220}, {22, 2, 25, 6, 220}}));
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        ASSERT_EQ(objects(0), 2);
        ASSERT_EQ(objects(1), 2);
    }

    // The rows built through the data list window with the sort key.
    void buildRows(LONG sortKey)
    {
        blob::Tool& t = e->tool();
        if (!t.dataList)
            d->openDataList();
        ASSERT_NE(t.dataList, nullptr);
        record()->sortKey = sortKey;
        d->fillDataListRows(t.dataList, 0);
    }

    HWND activeView() { return reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0)); }

    // The image point at a point of the window's client area.
    POINT imagePoint(POINT p)
    {
        PointListRequest r {activeView(), &p, &p, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_IMAGE, reinterpret_cast<LPARAM>(&r));
        return p;
    }
    POINT origin() { return imagePoint({0, 0}); }

    void moveView(int x, int y)
    {
        MacroCommandArgs args {};
        args.argCount = 2;
        args.values[0] = x;
        args.values[1] = y;
        SendMessage(frame, MSG_MACRO_COMMAND, 23200, reinterpret_cast<LPARAM>(&args));
    }

    const blob::DataListEntries* d = nullptr;
};

// ---- Order ---------------------------------------------------------------------------------

TEST(RowOrder, stableSortGivesTheExchangeSortsOrder)
{
    const blob::DataListEntries* d = nullptr;
    HMODULE module = LoadLibrary("VTBLOB32");
    ASSERT_NE(module, nullptr);
    using Table = const blob::DataListEntries* (*)();
    d = reinterpret_cast<Table>(GetProcAddress(module, "BlobDataListEntries"))();
    ASSERT_NE(d, nullptr);
    std::vector<std::vector<float>> tables = {
        {},
        {7},
        {1, 1},
        {1, 2},
        {2, 1},
        {3, 1, 2},
        {5, 5, 5, 5},
        {1, 3, 3, 2, 1, 3, 2, 2},
        {-0.0f, 0.0f, -1, 1, -0.0f},
        {1e30f, -1e30f, 0, 1e30f, -1e30f},
    };
    // Many ties: 300 values of ten distinct levels from a fixed generator.
    std::vector<float> many;
    uint32_t state = 12345;
    for (int i = 0; i < 300; ++i) {
        state = state * 1103515245u + 12345u;
        many.push_back(static_cast<float>((state >> 16) % 10) * 0.5f);
    }
    tables.push_back(many);
    for (const std::vector<float>& values : tables)
        for (bool descending : {true, false}) {
            SCOPED_TRACE(::testing::Message() << values.size() << " values, descending " << descending);
            std::vector<float> v = values;
            std::vector<WORD> index(values.size());
            std::vector<BYTE> range(values.size());
            for (size_t i = 0; i < values.size(); ++i) {
                index[i] = static_cast<WORD>(1000 + i);
                range[i] = static_cast<BYTE>(i % 3);
            }
            d->orderRows(v.data(), index.data(), range.data(), static_cast<LONG>(v.size()), descending);
            const std::vector<int> expected = bubbleOrder(values, descending);
            for (size_t k = 0; k < values.size(); ++k) {
                EXPECT_EQ(index[k], 1000 + expected[k]) << "row " << k;
                EXPECT_EQ(range[k], expected[k] % 3) << "row " << k;
                EXPECT_EQ(v[k], values[static_cast<size_t>(expected[k])]) << "row " << k;
            }
        }
    // Values that are not numbers go last, the others in order, ties kept.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> v = {2, nan, 1, 2, nan};
    std::vector<WORD> index = {0, 1, 2, 3, 4};
    std::vector<BYTE> range(5, 0);
    d->orderRows(v.data(), index.data(), range.data(), 5, true);
    EXPECT_EQ(index, (std::vector<WORD> {0, 3, 2, 1, 4}));
    FreeLibrary(module);
}

// The rows of counted objects: in range order and the library's order
// unsorted; sorted descending and ascending on AREA, ties kept in range
// order; a measurement id of 56 or more or no direction leaves them.
TEST_F(ObjectRows, rowsAreSortedByTheKeyWithTiesInRangeOrder)
{
    countFiveBoxes();
    using Rows = std::vector<std::pair<int, int>>;
    struct Case {
        LONG key;
        int sorted;
        Rows rows;
    };
    const Case cases[] = {
        {0, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        {0x100 | OPXBLB_M_AREA, 1, {{0, 3}, {0, 1}, {0, 4}, {0, 0}, {0, 2}}},
        {0x200 | OPXBLB_M_AREA, 1, {{0, 0}, {0, 2}, {0, 1}, {0, 4}, {0, 3}}},
        {0x100 | 60, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        {0x100 | 56, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        {OPXBLB_M_AREA, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        // CENTRX grows left to right: descending reverses the boxes.
        {0x100 | OPXBLB_M_CENTRX, 1, {{0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sort key 0x" << std::hex << c.key);
        buildRows(c.key);
        EXPECT_EQ(rows(), c.rows);
        // Sorting the rows as they are again keeps them (a stable order).
        EXPECT_EQ(d->sortObjectRows(record()), c.sorted);
        EXPECT_EQ(rows(), c.rows);
    }
}

TEST_F(ObjectRows, equalValuesOfTwoRangesKeepRangeOrder)
{
    countTwoRanges();
    using Rows = std::vector<std::pair<int, int>>;
    buildRows(0);
    EXPECT_EQ(rows(), (Rows {{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    buildRows(0x100 | OPXBLB_M_AREA);
    EXPECT_EQ(rows(), (Rows {{0, 1}, {1, 0}, {0, 0}, {1, 1}}));
    buildRows(0x200 | OPXBLB_M_AREA);
    EXPECT_EQ(rows(), (Rows {{0, 0}, {1, 1}, {0, 1}, {1, 0}}));
}

// Excluded and filter-rejected objects are no rows.
TEST_F(ObjectRows, objectsOutOfRangeAreNoRows)
{
    countFiveBoxes();
    const LONG set = record()->sets[0];
    ASSERT_EQ(OpxBlbObjectAttr(set, 16, 1, OPXBLB_FLAG_EXCLUDED, nullptr) >= 0, true);
    ASSERT_EQ(OpxBlbObjectAttr(set, 16, 3, OPXBLB_FLAG_FILTERED, nullptr) >= 0, true);
    buildRows(0x200 | OPXBLB_M_AREA);
    EXPECT_EQ(rows(), (std::vector<std::pair<int, int>> {{0, 0}, {0, 2}, {0, 4}}));
    EXPECT_EQ(record()->sortedCount, 3);
}

// ---- Locating ---------------------------------------------------------------------------------

TEST(LocatePlanning, sideCentreRadiusAndStep)
{
    HMODULE module = LoadLibrary("VTBLOB32");
    ASSERT_NE(module, nullptr);
    using Table = const blob::DataListEntries* (*)();
    const blob::DataListEntries* d = reinterpret_cast<Table>(GetProcAddress(module, "BlobDataListEntries"))();
    ASSERT_NE(d, nullptr);
    struct Case {
        const char* name;
        RECT object, client;
        int label;
        int where;
        POINT centre;
        int radius, step;
    };
    // Client 600 x 240: the larger side / 6 is 100, held to 60 (step 7).
    // Client 240 x 120: 40 (step 5).  Client 120 x 90: 20, raised to 30
    // (step 4, the least).
    const Case cases[] = {
        {"left", {-50, 100, -40, 110}, {0, 0, 600, 240}, 32, 1, {0, 105}, 60, 7},
        {"right", {700, 10, 710, 20}, {0, 0, 600, 240}, 32, 2, {600, 120}, 60, 7},
        {"above", {100, -30, 110, -20}, {0, 0, 240, 120}, 32, 0x100, {105, 0}, 40, 5},
        {"below", {100, 130, 120, 140}, {0, 0, 240, 120}, 32, 0x200, {110, 120}, 40, 5},
        {"left and above", {-20, -20, -10, -10}, {0, 0, 240, 120}, 32, 0x101, {0, 0}, 40, 5},
        {"right and below", {250, 130, 260, 140}, {0, 0, 240, 120}, 32, 0x202, {240, 120}, 40, 5},
        {"small client", {-20, 10, -10, 20}, {0, 0, 120, 90}, 32, 1, {0, 15}, 30, 4},
        // Inside: 2 x 10 + 2 x 8 = 36 below 100.
        {"inside small", {100, 100, 110, 104}, {0, 0, 600, 240}, 8, 0, {105, 102}, 36, 4},
        // Inside: 2 x 40 + 2 x 32 = 144, at most 100, held to 60.
        {"inside large", {100, 100, 140, 120}, {0, 0, 600, 240}, 32, 0, {120, 110}, 60, 7},
        // Inside: 2 x 3 + 2 x 2 = 10, raised to 30.
        {"inside tiny", {10, 10, 13, 12}, {0, 0, 600, 240}, 2, 0, {11, 11}, 30, 4},
        // Touching the edge from inside is inside.
        {"at the left edge", {0, 50, 10, 60}, {0, 0, 600, 240}, 8, 0, {5, 55}, 36, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const blob::LocatePlan p = d->planLocateAnimation(c.object, c.client, c.label);
        EXPECT_EQ(p.where, c.where);
        EXPECT_EQ(p.centre.x, c.centre.x);
        EXPECT_EQ(p.centre.y, c.centre.y);
        EXPECT_EQ(p.radius, c.radius);
        EXPECT_EQ(p.step, c.step);
    }
    FreeLibrary(module);
}

// A 1000 x 1000 image in a window smaller than it: an object already
// wholly visible keeps the view; one left of the view beeps and, with
// scrolling, centres the view on it.
TEST_F(ObjectRows, showObjectMovesTheViewOnlyToObjectsOutsideIt)
{
    openImage(1000, 1000, IMC_GRAY, boxes({{300, 400, 319, 409, 200}, {700, 420, 709, 429, 200}}));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(objects(), 2);
    HWND view = activeView();
    ASSERT_NE(view, nullptr);
    SetZoomFactor(view, 1);
    RECT client {};
    GetClientRect(view, &client);
    const POINT far = imagePoint({client.right, client.bottom});
    const POINT near = imagePoint({0, 0});
    const LONG visibleX = far.x - near.x, visibleY = far.y - near.y;
    ASSERT_LT(visibleX, 380) << "the window shows less than the image";
    ASSERT_GT(visibleY, 60);
    // The view with the second object (700..709, 420..429) in the middle.
    moveView(700 - (visibleX - 10) / 2, 420 - (visibleY - 10) / 2);
    const POINT start = origin();
    ASSERT_GT(start.x, 400);
    ASSERT_LE(start.x, 700);

    // Wholly visible: no move, shrinking circles, no beep.
    EXPECT_EQ(d->showObject(1, 0, 1, 1, 1, 0), 1);
    EXPECT_EQ(origin().x, start.x);
    EXPECT_EQ(origin().y, start.y);
    EXPECT_EQ(vtsys::harness::beepCount(), 0u);

    // Left of the view, without scrolling: a beep, the view stays, and
    // white circles growing by the step around the left edge at the
    // object's height (still on the window: its repaint waits for the
    // message loop).
    EXPECT_EQ(d->showObject(0, 0, 1, 1, 0, 0), 1);
    EXPECT_EQ(vtsys::harness::beepCount(), 1u);
    EXPECT_EQ(origin().x, start.x);
    POINT corners[2] = {{300, 400}, {320, 410}};
    PointListRequest toWin {view, corners, corners, 2};
    SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&toWin));
    const RECT objectRect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    const blob::LocatePlan plan = d->planLocateAnimation(objectRect, client, 0);
    EXPECT_EQ(plan.where, blob::kLocateLeft);
    EXPECT_EQ(plan.centre.x, 0);
    EXPECT_EQ(plan.centre.y, (corners[0].y + corners[1].y) / 2);
    int circles = 0;
    for (int r = plan.step; r <= plan.radius; r += plan.step) {
        bool white = false;
        for (int dx = -1; dx <= 1 && !white; ++dx)
            white = (vtsys::harness::readPixel(view, r + dx, plan.centre.y) & 0xFFFFFF) == 0xFFFFFF;
        EXPECT_TRUE(white) << "circle of radius " << r;
        ++circles;
    }
    EXPECT_GE(circles, 4);

    // go = 0 and objects that do not exist do nothing.
    EXPECT_EQ(d->showObject(0, 0, 0, 1, 1, 0), 0);
    EXPECT_EQ(d->showObject(2, 0, 1, 1, 1, 0), 0);
    EXPECT_EQ(d->showObject(0, 5, 1, 1, 1, 0), 0);
    EXPECT_EQ(d->showObject(-1, 0, 1, 1, 1, 0), 0);
    EXPECT_EQ(origin().x, start.x);

    // Left of the view, scrolled: the object (300..319) centred on the x
    // axis; its rows 400..409 were inside the view, which keeps its y.
    ResetStatementBuffer();
    EXPECT_EQ(d->showObject(0, 0, 1, 1, 1, 0), 1);
    EXPECT_EQ(RecordedText(), "") << "locating an object records no statement";
    EXPECT_EQ(origin().x, 300 - (visibleX - 20) / 2);
    EXPECT_EQ(origin().y, start.y);
    EXPECT_EQ(vtsys::harness::beepCount(), 1u) << "after the move the object is inside: no beep";
}

// ---- The object window -----------------------------------------------------------------------

constexpr int kList = 1031;
constexpr int kObjectEdit = 1032;
constexpr int kExclude = 1033;
constexpr int kRangeEdit = 1034;

// Display columns of a UTF-8 text as the two-byte Japanese encoding lays
// it out: ASCII and half-width katakana (U+FF61..U+FF9F, EF BD A1 .. EF BE
// 9F in UTF-8) one column, every other character two.
int displayColumns(const std::string& s)
{
    int columns = 0;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++columns;
            ++i;
            continue;
        }
        const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        const bool halfWidth = n == 3 && c == 0xEF && i + 2 < s.size()
            && ((static_cast<unsigned char>(s[i + 1]) == 0xBD && static_cast<unsigned char>(s[i + 2]) >= 0xA1)
                || static_cast<unsigned char>(s[i + 1]) == 0xBE);
        columns += halfWidth ? 1 : 2;
        i += n;
    }
    return columns;
}

std::vector<std::string> listLines(HWND window)
{
    std::vector<std::string> lines;
    const LRESULT n = SendDlgItemMessage(window, kList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[256] = {};
        SendDlgItemMessage(window, kList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        lines.emplace_back(text);
    }
    return lines;
}

// The square of 100 pixels at 20..29 (value 200): AREA 100, CENTRX and
// CENTRY 24.5, DENSITY 200, the measurements the tests enable, in id
// order, each a name padded to 13 characters, a tab and the value.
TEST_F(ObjectRows, objectWindowListsTheMeasurementsOfTheSelectedObject)
{
    openSquare();
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ResetStatementBuffer();
    d->openObjectWindow(0, 0);
    HWND w = e->tool().objectWindow;
    ASSERT_NE(w, nullptr);
    EXPECT_NE(RecordedText().find("VtBlbShowObjectWindow(1)"), std::string::npos) << RecordedText();
    const std::vector<std::string> lines = listLines(w);
    ASSERT_EQ(lines.size(), 4u);
    const char* values[] = {"100", "24.5", "24.5", "200"};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const size_t tab = lines[i].find('\t');
        ASSERT_NE(tab, std::string::npos);
        const std::string name = lines[i].substr(0, tab);
        EXPECT_NE(name.find_first_not_of(' '), std::string::npos);
        const int width = displayColumns(name);
        EXPECT_GE(width, 13) << "the name is padded to 13 columns";
        if (name.back() == ' ') {
            EXPECT_EQ(width, 13) << "a shorter name is padded to 13 columns exactly";
        }
        EXPECT_EQ(lines[i].substr(tab + 1), values[i]);
    }
    double object = 0, range = 0;
    SendDlgItemMessage(w, kObjectEdit, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&object));
    SendDlgItemMessage(w, kRangeEdit, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(object, 1.0);
    EXPECT_EQ(range, 1.0);
    // Filled again, the list keeps the line the user chose.
    SendDlgItemMessage(w, kList, LB_SETCURSEL, 2, 0);
    SendMessage(w, WM_COMMAND, MAKEWPARAM(kObjectEdit, KSN_EDITEND), 0);
    EXPECT_EQ(listLines(w).size(), 4u);
    EXPECT_EQ(SendDlgItemMessage(w, kList, LB_GETCURSEL, 0, 0), 2);
    ResetStatementBuffer();
    SendMessage(w, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(e->tool().objectWindow, nullptr);
    EXPECT_NE(RecordedText().find("VtBlbShowObjectWindow(0)"), std::string::npos) << RecordedText();
}

// The exclude box toggles the object's exclusion; for an object the filter
// rejected it is disabled.  Typing another number shows that object.
TEST_F(ObjectRows, excludeBoxTogglesAndIsDisabledForRejectedObjects)
{
    countFiveBoxes();
    const LONG set = record()->sets[0];
    d->openObjectWindow(0, 0);
    HWND w = e->tool().objectWindow;
    ASSERT_NE(w, nullptr);
    HWND box = GetDlgItem(w, kExclude);
    EXPECT_TRUE(IsWindowEnabled(box));
    EXPECT_EQ(IsDlgButtonChecked(w, kExclude), BST_UNCHECKED);
    SendMessage(w, WM_COMMAND, MAKEWPARAM(kExclude, BN_CLICKED), reinterpret_cast<LPARAM>(box));
    EXPECT_EQ(flags(set, 0) & OPXBLB_FLAG_EXCLUDED, OPXBLB_FLAG_EXCLUDED);
    EXPECT_EQ(IsDlgButtonChecked(w, kExclude), BST_CHECKED);
    SendMessage(w, WM_COMMAND, MAKEWPARAM(kExclude, BN_CLICKED), reinterpret_cast<LPARAM>(box));
    EXPECT_EQ(flags(set, 0) & OPXBLB_FLAG_EXCLUDED, 0);
    EXPECT_EQ(IsDlgButtonChecked(w, kExclude), BST_UNCHECKED);

    // Object 4 (the fourth box, 80 pixels) rejected by the filter.
    ASSERT_GE(OpxBlbObjectAttr(set, 16, 3, OPXBLB_FLAG_FILTERED, nullptr), 0);
    const double four = 4;
    SendDlgItemMessage(w, kObjectEdit, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&four));
    SendMessage(w, WM_COMMAND, MAKEWPARAM(kObjectEdit, KSN_EDITEND), 0);
    EXPECT_EQ(e->tool().selObject, 3);
    EXPECT_FALSE(IsWindowEnabled(box));
    const std::vector<std::string> lines = listLines(w);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].substr(lines[0].find('\t') + 1), "80");
    SendMessage(w, WM_COMMAND, MAKEWPARAM(kExclude, BN_CLICKED), reinterpret_cast<LPARAM>(box));
    EXPECT_EQ(flags(set, 3), OPXBLB_FLAG_FILTERED) << "a disabled box's click changes nothing it can show";

    // The object number is held to the set's objects.
    const double nine = 9;
    SendDlgItemMessage(w, kObjectEdit, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&nine));
    double shown = 0;
    SendDlgItemMessage(w, kObjectEdit, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown, 5.0);
}

} // namespace objectwintest
