// Population density: objects counted in the sites of an outline file.  The
// sites files are assembled here byte by byte from the outline layout
// (rectangles whose outlines run through their boundary pixels' centres),
// the objects are drawn squares; every count, area and density is worked
// out in the test from the geometry and the density formulas.  In the
// program's process through the tool's macro entry and window, and the
// table's arithmetic on its own.
#include "batch_run.h"
#include "engine_fixture.h"
#include "ksgrid_grid.h"
#include "model/macroflags.h"
#include "popdens.h"
#include "vtutil/settings.h"

#include <vtsys/commdlg.h>
#include <vtsys/winreg.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace popdenstest {
namespace {

constexpr int kShowPopDens = 4105;
constexpr int kSavePopDensities = 4232;
constexpr int kGet = 4180;
constexpr int kData = 4190;
constexpr int kGridItem = 1068;

struct Rect {
    int left, top, right, bottom; // inclusive
    int area() const { return (right - left + 1) * (bottom - top + 1); }
    bool holds(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

std::string le16(int value)
{
    return std::string {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// An outline file of one block: a polygon per rectangle, clockwise through
// the boundary pixels' centres from the top-left pixel and closed by it.
std::string sitesFile(const std::vector<Rect>& sites)
{
    std::string bytes = le16(0) + "VtWin Blob Outline \r\nv30\r\n" + le16(static_cast<int>(sites.size()));
    for (const Rect& r : sites) {
        std::vector<std::pair<int, int>> p;
        for (int x = r.left; x <= r.right; ++x)
            p.emplace_back(x, r.top);
        for (int y = r.top + 1; y <= r.bottom; ++y)
            p.emplace_back(r.right, y);
        for (int x = r.right - 1; x >= r.left; --x)
            p.emplace_back(x, r.bottom);
        for (int y = r.bottom - 1; y > r.top; --y)
            p.emplace_back(r.left, y);
        p.emplace_back(r.left, r.top);
        bytes += le16(static_cast<int>(p.size()));
        for (const auto& [x, y] : p)
            bytes += le16(x) + le16(y);
    }
    return bytes;
}

// The expected table, written from the density formulas: raw = count /
// area (0 for an area not above 0), corrected = raw - background density.
struct Row {
    double count, area, raw, corrected;
};
double perArea(double c, double a)
{
    return a > 0 ? c / a : 0.0;
}
std::vector<Row> expectedTable(const std::vector<double>& c, const std::vector<double>& a, double c0, double a0)
{
    const double b = perArea(c0, a0);
    std::vector<Row> rows;
    double sc = 0, sa = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        rows.push_back({c[i], a[i], perArea(c[i], a[i]), perArea(c[i], a[i]) - b});
        sc += c[i];
        sa += a[i];
    }
    const double n = static_cast<double>(c.size());
    rows.push_back({sc / n, sa / n, perArea(sc / n, sa / n), perArea(sc / n, sa / n) - b});
    rows.push_back({sc, sa, perArea(sc, sa), perArea(sc, sa) - b});
    rows.push_back({c0, a0, b, 0.0});
    rows.push_back({sc + c0, sa + a0, perArea(sc + c0, sa + a0), perArea(sc + c0, sa + a0) - b});
    return rows;
}

void expectTable(const std::vector<float>& table, const std::vector<Row>& rows)
{
    ASSERT_EQ(table.size(), rows.size() * 4);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const double want[4] = {rows[i].count, rows[i].area, rows[i].raw, rows[i].corrected};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(table[i * 4 + static_cast<size_t>(k)], want[k], 1e-6 * std::max(1.0, std::fabs(want[k])))
                << "column " << k;
    }
}

// The site and summary rows in a table's text (tab-separated cells, blanks
// around them ignored): each row title once, followed by the row's four
// values to the grid's printed digits.  `copies` tables one after another.
void expectRowsShown(const std::string& shown, const std::vector<Row>& want, int copies = 1)
{
    std::vector<std::string> titles;
    for (size_t i = 0; i + 4 < want.size(); ++i)
        titles.push_back(std::to_string(i + 1));
    for (const char* t : {"平均", "合計", "背景", "総計"})
        titles.push_back(t);
    std::istringstream lines(shown);
    size_t next = 0;
    int found = 0;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');) {
            const size_t a = cell.find_first_not_of(" \r"), b = cell.find_last_not_of(" \r");
            cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
        }
        if (cells.size() != 5 || cells[0] != titles[next])
            continue;
        const Row& w = want[next];
        const double v[4] = {w.count, w.area, w.raw, w.corrected};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(std::stod(cells[1 + static_cast<size_t>(k)]), v[k], 1e-5 * std::max(1.0, std::fabs(v[k])))
                << line;
        if (++next == titles.size()) {
            next = 0;
            ++found;
        }
    }
    EXPECT_EQ(found, copies) << shown;
}

// ---- The table's arithmetic --------------------------------------------------------------

TEST(PopulationDensityTable, rowsFollowTheDensityFormulas)
{
    struct Case {
        const char* name;
        std::vector<int64_t> counts;
        std::vector<double> areas;
        int64_t c0;
        double a0;
    };
    const Case cases[] = {
        {"two sites", {3, 2}, {600, 400}, 5, 3096},
        {"a site of area 0", {0, 4}, {0, 50}, 2, 100},
        {"no background area", {1, 1, 1}, {10, 20, 30}, 0, 0},
        {"all sites empty", {0, 0}, {0, 0}, 7, 70},
        // 40000 objects in one site: more than 16 bits hold.
        {"many objects", {70000, 1}, {140000, 2}, 65536, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> counts(c.counts.begin(), c.counts.end());
        expectTable(blob::popdens::buildTable(c.counts, c.areas, c.c0, c.a0),
            expectedTable(counts, c.areas, static_cast<double>(c.c0), c.a0));
    }
    // The site of area 0: raw density 0, corrected -b.
    const std::vector<float> t = blob::popdens::buildTable({0, 4}, {0, 50}, 2, 100);
    EXPECT_EQ(t[2], 0.0f);
    EXPECT_FLOAT_EQ(t[3], -0.02f);
}

// ---- In the program ------------------------------------------------------------------------

class PopulationDensity : public enginetest::CountTool {
protected:
    void SetUp() override
    {
        enginetest::CountTool::SetUp();
        folder = freshFolder("sites");
        ASSERT_FALSE(folder.empty());
    }

    void TearDown() override
    {
        if (HWND w = e->tool().popDensity)
            DestroyWindow(w);
        for (const std::string& f : made)
            std::remove(f.c_str());
        ::rmdir(folder.c_str());
        e->tool().progress = nullptr;
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteTree(root, "ObjectCounting");
            CloseRootKey(root);
        }
        enginetest::CountTool::TearDown();
    }

    std::string write(const std::string& name, const std::string& bytes)
    {
        made.push_back(folder + "/" + name);
        std::ofstream(made.back(), std::ios::binary | std::ios::trunc) << bytes;
        return made.back();
    }

    LONG run(int command, MacroRequest& request)
    {
        request.size = MACRO_REQUEST_SIZE;
        ProgressCallback progress = nullptr;
        return macro(frame, command, &request, &progress);
    }

    // A command of a text and a number.
    LONG textCall(int command, const std::string& file, LONG value)
    {
        MacroRequest request {};
        request.argCount = 2;
        request.values[0] = reinterpret_cast<LONG_PTR>(file.c_str());
        request.flags[0] = MACRO_ARG_IN_TEXT;
        request.sizes[0] = -1;
        request.values[1] = value;
        return run(command, request);
    }
    LONG showSites(const std::string& file) { return textCall(kShowPopDens, file, 1); }

    // VtBlbGet / VtBlbData (code, a, b, out) with `bytes` of output.
    LONG query(int command, LONG code, LONG a, LONG b, void* out, LONG bytes)
    {
        MacroRequest request {};
        request.argCount = 4;
        request.values[0] = code;
        request.values[1] = a;
        request.values[2] = b;
        request.values[3] = reinterpret_cast<LONG_PTR>(out);
        request.flags[3] = MACRO_ARG_OUT;
        request.sizes[3] = bytes;
        return run(command, request);
    }

    // VtBlbData(code, first, last) into `count` singles (-1 filled).
    std::vector<float> data(LONG code, LONG first, LONG last, size_t count, LONG* result)
    {
        std::vector<float> out(count, -1.0f);
        *result = query(kData, code, first, last, out.data(), static_cast<LONG>(count * sizeof(float)));
        return out;
    }

    // The whole table through VtBlbData: site rows by 2000-2003, the
    // summary rows by 3000-3003.
    std::vector<float> tableOf(LONG sites)
    {
        std::vector<float> table(static_cast<size_t>(sites + 4) * 4, -1.0f);
        for (int k = 0; k < 4; ++k) {
            LONG r = 0;
            const std::vector<float> column = data(2000 + k, 0, sites - 1, static_cast<size_t>(sites), &r);
            EXPECT_EQ(r, 0) << "column " << k;
            for (LONG i = 0; i < sites; ++i)
                table[static_cast<size_t>(i) * 4 + static_cast<size_t>(k)] = column[static_cast<size_t>(i)];
            const std::vector<float> summary = data(3000 + k, 0, 0, 4, &r);
            EXPECT_EQ(r, 0) << "summary column " << k;
            for (int i = 0; i < 4; ++i)
                table[static_cast<size_t>(sites + i) * 4 + static_cast<size_t>(k)] = summary[static_cast<size_t>(i)];
        }
        return table;
    }

    bool messageShown(const std::string& text)
    {
        for (const auto& m : vtsys::harness::shownMessageBoxes())
            if (m.text == text)
                return true;
        return false;
    }

    // Objects: 2 x 2 squares of `value` with their top-left pixels at the
    // points; the count of objects whose centre lies in each site.
    static std::vector<enginetest::Box> squares(const std::vector<std::pair<int, int>>& at, double value)
    {
        std::vector<enginetest::Box> list;
        for (const auto& [x, y] : at)
            list.push_back({x, y, x + 1, y + 1, value});
        return list;
    }

    HWND window() { return e->tool().popDensity; }

    std::string folder;
    std::vector<std::string> made;
};

// Two sites of 600 and 400 pixels on a 64 x 64 image; 3 objects in the
// first, 2 in the second, 5 outside.
const std::vector<Rect> kTwoSites = {{0, 0, 19, 29}, {40, 0, 59, 19}};
const std::vector<std::pair<int, int>> kTenObjects = {{4, 4}, {9, 9}, {4, 19}, // site 1
    {44, 4}, {50, 10},                                                         // site 2
    {30, 40}, {10, 50}, {50, 50}, {30, 5}, {55, 35}};                          // outside

std::vector<Row> twoSitesTable()
{
    const double a1 = kTwoSites[0].area(), a2 = kTwoSites[1].area();
    return expectedTable({3, 2}, {a1, a2}, 5, 64.0 * 64.0 - a1 - a2);
}

TEST_F(PopulationDensity, twoSitesGiveTheirCountsAreasAndDensities)
{
    openImage(64, 64, IMC_GRAY, enginetest::boxes(squares(kTenObjects, 200)));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(objects(), 10);
    const std::string file = write("two.out", sitesFile(kTwoSites));
    ResetStatementBuffer();
    ASSERT_EQ(showSites(file), 0);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(RecordedText(), statement("VtBlbShowPopDens(\"" + file + "\", 1)"));
    ASSERT_NE(record(), nullptr);
    EXPECT_GT(record()->sitesSet, 0);

    int16_t sites = -1;
    EXPECT_EQ(query(kGet, 5, 0, 0, &sites, sizeof sites), 0);
    EXPECT_EQ(sites, 2);

    const std::vector<Row> want = twoSitesTable();
    expectTable(tableOf(2), want);
    // The summary of VtBlbGet 6: mean, total, background and grand total of
    // one column, computed afresh.
    for (int k = 0; k < 4; ++k) {
        float summary[4] = {-1, -1, -1, -1};
        ASSERT_EQ(query(kGet, 6, 0, 2000 + k, summary, sizeof summary), 0) << k;
        for (int i = 0; i < 4; ++i) {
            const double w[4] = {want[2 + i].count, want[2 + i].area, want[2 + i].raw, want[2 + i].corrected};
            EXPECT_NEAR(summary[i], w[k], 1e-6 * std::max(1.0, std::fabs(w[k]))) << k << " " << i;
        }
    }
    // counts 3, 2, mean 2.5, total 5, background 5, grand total 10
    LONG r = 0;
    EXPECT_EQ(data(2000, 0, 1, 2, &r), (std::vector<float> {3, 2}));
    EXPECT_EQ(data(3000, 0, 0, 4, &r), (std::vector<float> {2.5f, 5, 5, 10}));

    // The grid the window shows: row titles, counts and areas as they are,
    // the densities to the grid's printed digits.
    HWND grid = GetDlgItem(window(), kGridItem);
    HGLOBAL block = GridToHandle(grid, GRID_SAVE_NO_TITLES | GRID_SAVE_NO_PADDING);
    ASSERT_NE(block, nullptr);
    std::string shown = static_cast<const char*>(GlobalLock(block));
    GlobalUnlock(block);
    GlobalFree(block);
    expectRowsShown(shown, twoSitesTable());
}

// Objects of two ranges in the same places: the site counts are the sums
// over both ranges.
TEST_F(PopulationDensity, siteCountsAreSummedOverTheRanges)
{
    std::vector<enginetest::Box> list = squares({{4, 4}, {44, 4}, {30, 40}, {10, 50}}, 150);
    for (const enginetest::Box& b : squares({{9, 9}, {4, 19}, {50, 10}, {50, 50}, {30, 5}, {55, 35}}, 250))
        list.push_back(b);
    openImage(64, 64, IMC_GRAY, enginetest::boxes(list));
    defaults().rangeCount = 2;
    defaults().ranges[0].low[0] = 100;
    defaults().ranges[0].high[0] = 180;
    defaults().ranges[1].low[0] = 181;
    defaults().ranges[1].high[0] = 255;
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(objects(0), 4);
    ASSERT_EQ(objects(1), 6);
    ASSERT_EQ(showSites(write("two.out", sitesFile(kTwoSites))), 0);
    expectTable(tableOf(2), twoSitesTable());
}

// Five sites of 15, 20, 25, 30 and 35 pixels: VtBlbData 2001 with first 2
// and last 3 gives the areas of sites 3 and 4; a last beyond the sites stops
// at the last site; outputs too small for the rows asked and wrong ranges
// are refused.
TEST_F(PopulationDensity, siteRowsByIndex)
{
    std::vector<Rect> five;
    for (int i = 0; i < 5; ++i)
        five.push_back({2 + 12 * i, 2, 2 + 12 * i + 2 + i, 6});
    openImage(64, 64, IMC_GRAY, enginetest::boxes(squares({{3, 3}, {40, 40}}, 200)));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(showSites(write("five.out", sitesFile(five))), 0);

    struct Case {
        LONG code, first, last;
        size_t capacity;
        LONG result;
        std::vector<float> values; // the first values written
    };
    const Case cases[] = {
        {2001, 2, 3, 2, 0, {25, 30}},
        {2001, 0, 4, 5, 0, {15, 20, 25, 30, 35}},
        {2001, 3, 99, 2, 0, {30, 35}},
        {2000, 0, 0, 1, 0, {1}},
        {2001, 2, 3, 1, -7, {-1}},  // one single for two rows
        {2001, 3, 2, 4, -7, {-1}},  // last below first
        {2001, -1, 2, 8, -7, {-1}}, // negative first
        {2001, 5, 9, 8, -7, {-1}},  // beyond the sites
        {3001, 0, 0, 3, -7, {-1}},  // four summary values, three singles
        {3001, 0, 0, 4, 0, {25, 125, 4096 - 125, 4096}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.first) + ".." + std::to_string(c.last));
        LONG r = 0;
        const std::vector<float> out = data(c.code, c.first, c.last, c.capacity, &r);
        EXPECT_EQ(r, c.result);
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], c.values[i]);
    }
    int16_t sites = -1;
    EXPECT_EQ(query(kGet, 5, 0, 0, &sites, sizeof sites), 0);
    EXPECT_EQ(sites, 5);
    // VtBlbGet 6 asks for codes 2000-2003 only.
    float summary[4] = {};
    EXPECT_EQ(query(kGet, 6, 0, 2004, summary, sizeof summary), -7);
    EXPECT_EQ(query(kGet, 6, 0, 2001, summary, 8), -7);
}

// Closing the window takes the sites off the image and says so; the
// accessors then answer that the window is closed.
TEST_F(PopulationDensity, closingTheWindowRemovesTheSites)
{
    struct Case {
        const char* name;
        bool byMacro;
    };
    for (const Case c : {Case {"VtBlbShowPopDens(\"\", 0)", true}, Case {"Cancel", false}}) {
        SCOPED_TRACE(c.name);
        openImage(64, 64, IMC_GRAY, enginetest::boxes(squares(kTenObjects, 200)));
        ASSERT_EQ(e->countObjects(-1, -1), 0);
        ASSERT_EQ(showSites(write("two.out", sitesFile(kTwoSites))), 0);
        ASSERT_NE(window(), nullptr);
        ResetStatementBuffer();
        if (c.byMacro)
            EXPECT_EQ(textCall(kShowPopDens, "", 0), 0);
        else
            SendMessage(window(), WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(window(), nullptr);
        EXPECT_EQ(record()->sitesSet, 0);
        EXPECT_EQ(RecordedText(), statement("VtBlbShowPopDens(\"\", 0)"));
        int16_t sites = -1;
        EXPECT_EQ(query(kGet, 5, 0, 0, &sites, sizeof sites), -6);
        float summary[4] = {};
        EXPECT_EQ(query(kGet, 6, 0, 2000, summary, sizeof summary), -1000);
        LONG r = 0;
        data(2000, 0, 1, 2, &r);
        EXPECT_EQ(r, -1000);
        EXPECT_EQ(textCall(kSavePopDensities, write("x.cnt", ""), 0), -6);
    }
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The window's save and append (file dialog, then the table written with
// its titles), the macro's save of the same table by name, and the copy to
// the clipboard; each recorded as the statement that repeats it.
TEST_F(PopulationDensity, tableIsSavedAppendedAndCopied)
{
    openImage(64, 64, IMC_GRAY, enginetest::boxes(squares(kTenObjects, 200)));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(showSites(write("two.out", sitesFile(kTwoSites))), 0);
    ASSERT_NE(window(), nullptr);
    const std::vector<Row> want = twoSitesTable();

    made.push_back(folder + "/table.cnt");
    const std::string table = made.back();
    std::vector<bool> overwritePrompt;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        overwritePrompt.push_back((d.flags & OFN_OVERWRITEPROMPT) != 0);
        return std::vector<std::string> {table};
    });
    ResetStatementBuffer();
    SendMessage(window(), WM_COMMAND, 7000, 0);
    EXPECT_EQ(RecordedText(), statement("VtBlbSavePopDensities(\"" + table + "\", S_LEGEND)"));
    expectRowsShown(fileText(table), want);
    ResetStatementBuffer();
    SendMessage(window(), WM_COMMAND, 7001, 0);
    EXPECT_EQ(RecordedText(), statement("VtBlbSavePopDensities(\"" + table + "\", S_LEGEND+S_APPEND)"));
    expectRowsShown(fileText(table), want, 2);
    EXPECT_EQ(overwritePrompt, (std::vector<bool> {true, false})) << "append asks for a file to append to";
    vtsys::harness::setFileDialogResponder(nullptr);

    // A cancelled dialog writes and records nothing.
    ResetStatementBuffer();
    SendMessage(window(), WM_COMMAND, 7000, 0);
    EXPECT_EQ(RecordedText(), "");

    // By the macro, with the name it gives: written, nothing recorded.
    made.push_back(folder + "/macro.cnt");
    ResetStatementBuffer();
    EXPECT_EQ(textCall(kSavePopDensities, made.back(), 0x200), 0);
    expectRowsShown(fileText(made.back()), want);
    EXPECT_EQ(RecordedText(), "");
    // A folder that does not exist: the old file stays, the error is said.
    vtsys::harness::clearShownMessageBoxes();
    const std::string unwritable = folder + "/none/x.cnt";
    EXPECT_EQ(textCall(kSavePopDensities, unwritable, 0x200), -7);
    EXPECT_TRUE(messageShown("ファイルに書き込めません: " + unwritable));

    // The copy: the table as text on the clipboard.
    ResetStatementBuffer();
    SendMessage(window(), WM_COMMAND, 7004, 0);
    EXPECT_EQ(RecordedText(), statement("VtBlbSavePopDensities(\"\", S_CLIPBOARD+S_LEGEND)"));
    ASSERT_TRUE(OpenClipboard(frame));
    HANDLE data = GetClipboardData(CF_TEXT);
    std::string copied;
    if (data) {
        copied = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    expectRowsShown(copied, want);
}

// The main window's menu command and template mode ask for the sites file
// with the sites dialog (an existing outline or scan list to open); a
// cancelled dialog loads nothing.  In template mode the macro's save runs
// the window's own save command, which asks for the file and records.
TEST_F(PopulationDensity, menuAndTemplateModeAskForTheFiles)
{
    openImage(64, 64, IMC_GRAY, enginetest::boxes(squares(kTenObjects, 200)));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    const std::string sites = write("two.out", sitesFile(kTwoSites));
    std::string answer = sites;
    std::vector<vtsys::harness::ShownFileDialog> shown;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        shown.push_back(d);
        return answer.empty() ? std::vector<std::string>() : std::vector<std::string> {answer};
    });
    using Start = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    auto start = reinterpret_cast<Start>(GetProcAddress(module, "InterfaceFunction"));
    ASSERT_NE(start, nullptr);
    start(nullptr, frame, 0, 0, 0, 1000, nullptr);
    HWND main = e->tool().mainWindow;
    ASSERT_NE(main, nullptr);
    ResetStatementBuffer();
    SendMessage(main, WM_COMMAND, 5002, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].save);
    bool outlines = false;
    for (const std::string& f : shown[0].filter)
        outlines = outlines || f.find("*.out") != std::string::npos;
    EXPECT_TRUE(outlines) << "the outline files offered";
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(RecordedText(), statement("VtBlbShowPopDens(\"" + sites + "\", 1)"));
    LONG r = 0;
    EXPECT_EQ(data(2000, 0, 1, 2, &r), (std::vector<float> {3, 2}));
    DestroyWindow(window());

    const int wasRunning = SetMacroRunningFlag(1);
    SetTemplateMode(1);
    shown.clear();
    answer.clear();
    EXPECT_EQ(showSites("given.out"), -12);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(record()->sitesSet, 0);
    answer = sites;
    EXPECT_EQ(showSites("given.out"), 0);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(data(2000, 0, 1, 2, &r), (std::vector<float> {3, 2}));

    made.push_back(folder + "/chosen.cnt");
    answer = made.back();
    shown.clear();
    ResetStatementBuffer();
    EXPECT_EQ(textCall(kSavePopDensities, "given.cnt", 0x200), 0);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(RecordedText(), statement("VtBlbSavePopDensities(\"" + answer + "\", S_LEGEND)"));
    expectRowsShown(fileText(answer), twoSitesTable());
    SetTemplateMode(0);
    SetMacroRunningFlag(wasRunning);
    vtsys::harness::setFileDialogResponder(nullptr);
}

// The window opens with "find the site" off and "scroll to the site"
// greyed; scrolling can be chosen only while finding is.
TEST_F(PopulationDensity, scrollingFollowsFinding)
{
    openImage(64, 64, IMC_GRAY, enginetest::boxes(squares(kTenObjects, 200)));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(showSites(write("two.out", sitesFile(kTwoSites))), 0);
    HWND w = window();
    ASSERT_NE(w, nullptr);
    constexpr int kFind = 3030, kScroll = 3031;
    EXPECT_EQ(IsDlgButtonChecked(w, kFind), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, kScroll)));
    for (const bool on : {true, false}) {
        CheckDlgButton(w, kFind, on ? BST_CHECKED : BST_UNCHECKED);
        SendMessage(w, WM_COMMAND, MAKEWPARAM(kFind, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(w, kFind)));
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(w, kScroll)) != 0, on);
    }
}

// A count after the sites were loaded gives the table of the new objects.
TEST_F(PopulationDensity, aNewCountRefreshesTheTable)
{
    const CORIMG image = openImage(64, 64, IMC_GRAY, enginetest::boxes(squares(kTenObjects, 200)));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(showSites(write("two.out", sitesFile(kTwoSites))), 0);
    std::vector<std::pair<int, int>> more = kTenObjects;
    more.emplace_back(54, 14); // in site 2
    enginetest::writePixels(image, 64, 64, IMC_GRAY, enginetest::boxes(squares(more, 200)));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    LONG r = 0;
    EXPECT_EQ(data(2000, 0, 1, 2, &r), (std::vector<float> {3, 3}));
    EXPECT_EQ(data(3000, 0, 0, 4, &r), (std::vector<float> {3, 6, 5, 11}));
}

// Sites files that install nothing: the sites and the table stay as they
// were, a message says why, and the command answers the reason.
TEST_F(PopulationDensity, refusedSitesFilesKeepTheSites)
{
    openImage(100, 100, IMC_GRAY, enginetest::boxes(squares(kTenObjects, 200)));
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    ASSERT_EQ(showSites(write("two.out", sitesFile(kTwoSites))), 0);
    const LONG kept = record()->sitesSet;

    std::vector<Rect> grid;
    for (int i = 0; i < 501; ++i)
        grid.push_back({3 * (i % 33), 3 * (i / 33), 3 * (i % 33) + 1, 3 * (i / 33) + 1});
    const std::string missing = folder + "/missing.out";
    struct Case {
        const char* name;
        std::string file;
        LONG result;
        std::string message;
    };
    const Case cases[] = {
        {"501 sites", write("many.out", sitesFile(grid)), -7,
            "サイトが 500 を超えています。サイトは変わりません: " + folder + "/many.out"},
        {"a block without objects", write("none.out", sitesFile({})), -10,
            "サイトファイルにサイトがありません。サイトは変わりません: " + folder + "/none.out"},
        {"a header alone", write("header.out", le16(0) + "VtWin Blob Outline \r\nv30\r\n"), -10,
            "サイトファイルにサイトがありません。サイトは変わりません: " + folder + "/header.out"},
        {"a missing file", missing, -7, "アウトラインファイルを読めません: " + missing},
        {"a newer version", write("newer.out", le16(0) + "VtWin Blob Outline \r\nv31\r\n" + le16(0)), -7,
            "新ﾊﾞｰｼﾞｮﾝのｱｳﾄﾗｲﾝﾌｧｲﾙは読めません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vtsys::harness::clearShownMessageBoxes();
        ResetStatementBuffer();
        EXPECT_EQ(showSites(c.file), c.result);
        EXPECT_TRUE(messageShown(c.message));
        EXPECT_EQ(record()->sitesSet, kept);
        EXPECT_EQ(RecordedText(), "");
        LONG r = 0;
        EXPECT_EQ(data(2000, 0, 1, 2, &r), (std::vector<float> {3, 2}));
    }
    // 500 sites are taken.
    grid.pop_back();
    ASSERT_EQ(showSites(write("five-hundred.out", sitesFile(grid))), 0);
    int16_t sites = -1;
    EXPECT_EQ(query(kGet, 5, 0, 0, &sites, sizeof sites), 0);
    EXPECT_EQ(sites, 500);
}

// The arguments of VtBlbShowPopDens and VtBlbSavePopDensities.
TEST_F(PopulationDensity, commandArguments)
{
    // No image window.
    EXPECT_EQ(showSites(write("two.out", sitesFile(kTwoSites))), -6);
    EXPECT_EQ(textCall(kSavePopDensities, "x.cnt", 0), -6);
    openImage(64, 64, IMC_GRAY, enginetest::boxes(squares(kTenObjects, 200)));
    // Not counted yet.
    EXPECT_EQ(showSites(folder + "/two.out"), -10);
    EXPECT_EQ(window(), nullptr);
    ASSERT_EQ(e->countObjects(-1, -1), 0);
    EXPECT_EQ(showSites(""), -7);
    // The window is closed: nothing to save.
    EXPECT_EQ(textCall(kSavePopDensities, "x.cnt", 0), -6);
    ASSERT_EQ(showSites(folder + "/two.out"), 0);
    EXPECT_EQ(textCall(kSavePopDensities, "", 0), -7);
    // Closing a closed window is no error.
    EXPECT_EQ(textCall(kShowPopDens, "", 0), 0);
    EXPECT_EQ(textCall(kShowPopDens, "", 0), 0);
}

// ---- From a BASIC macro run headless ---------------------------------------------------------

// A case: the statements and what they print.
struct MacroCase {
    const char* name;
    std::string body;
    std::string out;
};

std::string scaled(double value, double scale)
{
    return std::to_string(std::lround(value * scale));
}

// The macro draws the ten objects itself; the sites files are written here.
// Densities print multiplied by 10^6 and rounded (CLng rounds to even only at
// exact halves, which these values are not).
TEST(PopulationDensityMacros, commandsWithGoodShortAndWrongArguments)
{
    const std::string folder = batch_run::dataFolder();
    const std::string two = folder + "popdens-two.out", many = folder + "popdens-many.out";
    batch_run::writeText(two, sitesFile(kTwoSites));
    std::vector<Rect> grid;
    for (int i = 0; i < 501; ++i)
        grid.push_back({3 * (i % 21), 3 * (i / 21), 3 * (i % 21) + 1, 3 * (i / 21) + 1});
    batch_run::writeText(many, sitesFile(grid));
    // Sites of 15, 20, 25, 30 and 35 pixels.
    const std::string five = folder + "popdens-five.out";
    std::vector<Rect> fiveSites;
    for (int i = 0; i < 5; ++i)
        fiveSites.push_back({2 + 12 * i, 40, 2 + 12 * i + 2 + i, 44});
    batch_run::writeText(five, sitesFile(fiveSites));

    std::string objects = " Dim ox(0 To 9) As Integer, oy(0 To 9) As Integer\r\n";
    for (size_t i = 0; i < kTenObjects.size(); ++i)
        objects += " ox(" + std::to_string(i) + ") = " + std::to_string(kTenObjects[i].first) + ": oy("
            + std::to_string(i) + ") = " + std::to_string(kTenObjects[i].second) + "\r\n";
    const std::string helpers
        = "Sub TenObjects()\r\n"
          " Dim h As Long, y As Integer, x As Integer, k As Integer, r As Long, whole(0 To 3) As Long\r\n"
          " Dim row(0 To 63) As Integer, doc As Long\r\n"
        + objects
        + " doc = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n"
          " whole(2) = 64: whole(3) = 64\r\n"
          " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
          " For y = 0 To 63\r\n"
          "  For x = 0 To 63\r\n"
          "   row(x) = 0\r\n"
          "   For k = 0 To 9\r\n"
          "    If x >= ox(k) And x <= ox(k) + 1 And y >= oy(k) And y <= oy(k) + 1 Then row(x) = 200\r\n"
          "   Next k\r\n"
          "  Next x\r\n"
          "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
          " Next y\r\n"
          " r = VtDocCloseVri(h)\r\n"
          " r = VtBlbSetAttr(BLOB_FILTEROBJECTS, 0)\r\n"
          " r = VtBlbSetRange(100, 255)\r\n"
          " Show \"count\", VtBlbCount()\r\n"
          "End Sub\r\n";

    const std::vector<Row> want = twoSitesTable();
    auto summaryLine = [&](int column, double scale) {
        std::string line;
        for (int i = 0; i < 4; ++i) {
            const Row& r = want[2 + static_cast<size_t>(i)];
            const double v[4] = {r.count, r.area, r.raw, r.corrected};
            line += (i ? " " : "") + scaled(v[column], scale);
        }
        return line + "\n";
    };
    const std::string q = "\"";
    const std::vector<MacroCase> cases = {
        {"no image",
            " Show \"show\", VtBlbShowPopDens(" + q + two + q
                + ", 1)\r\n"
                  " Show \"save\", VtBlbSavePopDensities(\"x.cnt\", S_LEGEND)\r\n",
            "show -6\nsave -6\n"},
        {"window closed",
            " TenObjects\r\n"
            " Show \"sites\", VtBlbGet(5, 0, 0, n)\r\n"
            " Show \"summary\", VtBlbGet(6, 0, 2000, v(0))\r\n"
            " Show \"rows\", VtBlbData(2000, 0, 1, v(0))\r\n"
            " Show \"summary rows\", VtBlbData(3000, 0, 0, v(0))\r\n"
            " Show \"save\", VtBlbSavePopDensities(\"x.cnt\", S_LEGEND)\r\n",
            "count 10\nsites -6\nsummary -1000\nrows -1000\nsummary rows -1000\nsave -6\n"},
        {"refused files",
            " Show \"empty name\", VtBlbShowPopDens(\"\", 1)\r\n"
            " Show \"missing\", VtBlbShowPopDens(\""
                + folder
                + "popdens-missing.out\", 1)\r\n"
                  " Show \"501 sites\", VtBlbShowPopDens("
                + q + many + q
                + ", 1)\r\n"
                  " Show \"sites\", VtBlbGet(5, 0, 0, n)\r\n",
            "empty name -7\nmissing -7\n501 sites -7\nsites -6\n"},
        {"two sites",
            " Show \"show\", VtBlbShowPopDens(" + q + two + q
                + ", 1)\r\n"
                  " Show \"sites\", VtBlbGet(5, 0, 0, n): Show \"n\", n\r\n"
                  " Show \"counts\", VtBlbGet(6, 0, 2000, v(0))\r\n"
                  " Print CStr(CLng(v(0) * 10)) & \" \" & CStr(CLng(v(1) * 10)) & \" \" & CStr(CLng(v(2) * 10)) & \" "
                  "\" & CStr(CLng(v(3) * 10))\r\n"
                  " Show \"raw\", VtBlbGet(6, 0, 2002, v(0))\r\n"
                  " Print CStr(CLng(v(0) * 1000000)) & \" \" & CStr(CLng(v(1) * 1000000)) & \" \" & CStr(CLng(v(2) * "
                  "1000000)) & \" \" & CStr(CLng(v(3) * 1000000))\r\n"
                  " Show \"corrected\", VtBlbData(3003, 0, 0, v(0))\r\n"
                  " Print CStr(CLng(v(0) * 1000000)) & \" \" & CStr(CLng(v(1) * 1000000)) & \" \" & CStr(CLng(v(2) * "
                  "1000000)) & \" \" & CStr(CLng(v(3) * 1000000))\r\n"
                  " Show \"one area\", VtBlbData(2001, 1, 1, g)\r\n"
                  " Print CStr(CLng(g))\r\n",
            "show 0\nsites 0\nn 2\ncounts 0\n" + summaryLine(0, 10) + "raw 0\n" + summaryLine(2, 1e6) + "corrected 0\n"
                + summaryLine(3, 1e6) + "one area 0\n" + scaled(want[1].area, 1) + "\n"},
        {"short and wrong outputs",
            " Show \"summary 1999\", VtBlbGet(6, 0, 1999, v(0))\r\n"
            " Show \"summary 2004\", VtBlbGet(6, 0, 2004, v(0))\r\n"
            " Show \"summary into one\", VtBlbGet(6, 0, 2000, g)\r\n"
            " Show \"two rows into one\", VtBlbData(2001, 0, 1, g)\r\n"
            " Show \"summary rows into one\", VtBlbData(3001, 0, 0, g)\r\n"
            " Show \"rows 2..1\", VtBlbData(2001, 2, 1, v(0))\r\n"
            " Show \"code 2004\", VtBlbData(2004, 0, 1, v(0))\r\n"
            " Show \"save no name\", VtBlbSavePopDensities(\"\", S_LEGEND)\r\n",
            "summary 1999 -7\nsummary 2004 -7\nsummary into one -7\ntwo rows into one -7\n"
            "summary rows into one -7\nrows 2..1 -7\ncode 2004 -7\nsave no name -7\n"},
        {"five sites",
            " Show \"show\", VtBlbShowPopDens(" + q + five + q
                + ", 1)\r\n"
                  " v(0) = -1: v(1) = -1: v(2) = -1\r\n"
                  " Show \"areas 2..3\", VtBlbData(2001, 2, 3, v(0))\r\n"
                  " Print CStr(CLng(v(0))) & \" \" & CStr(CLng(v(1))) & \" \" & CStr(CLng(v(2)))\r\n",
            "show 0\nareas 2..3 0\n25 30 -1\n"},
        {"closed again",
            " Show \"close\", VtBlbShowPopDens(\"\", 0)\r\n"
            " Show \"sites\", VtBlbGet(5, 0, 0, n)\r\n"
            " Show \"rows\", VtBlbData(2000, 0, 1, v(0))\r\n"
            " Show \"close twice\", VtBlbShowPopDens(\"\", 0)\r\n",
            "close 0\nsites -6\nrows -1000\nclose twice 0\n"},
    };
    std::string script = helpers;
    std::string main = "Sub Main()\r\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string sub = "Case" + std::to_string(i);
        script += "Sub " + sub
            + "()\r\n Dim n As Integer, g As Single, r As Long, v(0 To 3) As Single\r\n"
              " Print \"["
            + cases[i].name + "]\"\r\n" + cases[i].body + "End Sub\r\n";
        main += " " + sub + "\r\n";
    }
    const batch_run::Outcome o = batch_run::runMacro("Main", script + main + "End Sub\r\n");
    std::remove(two.c_str());
    std::remove(many.c_str());
    std::remove(five.c_str());
    EXPECT_EQ(o.status, 0) << o.err;
    std::string expected;
    for (const MacroCase& c : cases)
        expected += "[" + std::string(c.name) + "]\n" + c.out;
    EXPECT_EQ(o.out, expected) << o.err;
    // Headless, the refusals are named on the error output.
    EXPECT_NE(o.err.find("popdens-missing.out"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("サイトが 500 を超えています"), std::string::npos) << o.err;
}

} // namespace
} // namespace popdenstest
