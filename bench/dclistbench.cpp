// dclistbench: one page of the data collector's data list of a million rows
// drawn offscreen.
//
// A table of 1,000,000 rows x 8 columns of doubles in 100 blocks, shown by a
// KSGRID32 grid (1000 x 700 pixels) whose every row title and cell is
// answered from the table when drawn, as the data list page answers it
// (row, block and in-block numbers, block colours, numbers at 9
// significant digits).  Timed, on the calling thread:
//   - describing the grid for the table (GridCreate with the columns' titles
//     and a million rows, no cell copied);
//   - one page drawn at a row picked at random (scroll there, the panes
//     painted now), in table order and sorted by a column;
//   - the floor: the texts of the same visible cells and row titles
//     formatted, nothing drawn.
// The first run (cold) beside the median, minimum and maximum of the
// rounds.
//
//   dclistbench [rounds]   (default 30)
#include "bench_stats.h"

#include "datatable.h"
#include "listgrid.h"

#include "ksgrid_grid.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1000000;
constexpr int kColumns = 8;
constexpr int kBlocks = 100;

vtdata::DataTable g_table;
vtdata::ListSort g_sort;
vtdata::ListLook g_look;
std::vector<std::pair<int, int>> g_asked; // (row, column) of the last page, column -1 for a title
bool g_keep = false;

void CALLBACK answer(int, GridRequest* r)
{
    if (g_keep && (r->code == GRQ_CELL || r->code == GRQ_ROW_TITLE))
        g_asked.emplace_back(r->row, r->code == GRQ_CELL ? r->column : -1);
    vtdata::AnswerDataList(g_table, g_look, g_sort, *r);
}

INT_PTR CALLBACK benchDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

const VtDlgItem kItems[] = {{1000, "STATIC", "", WS_VISIBLE, 0, 4, 4, 660, 440}};
const VtDlgTemplate kDialog
    = {nullptr, 4201, "Data list bench", WS_POPUP | WS_VISIBLE, 0, 0, 670, 450, kItems, 1, "MS Sans Serif", 8};

bool fillTable()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1000.0, 1000.0);
    const int perBlock = kRows / kBlocks;
    g_table.reserveRows(0, kRows);
    for (int b = 0; b < kBlocks; ++b) {
        if (g_table.startBlock() < 0)
            return false;
        for (int r = 0; r < perBlock; ++r) {
            vtdata::DataRow* row = g_table.ensureRow(b * perBlock + r, kColumns);
            if (!row)
                return false;
            for (int c = 0; c < kColumns; ++c)
                row->storeDouble(c, value(random));
        }
    }
    return true;
}

void paintNow(HWND grid)
{
    RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// The floor: the texts of the cells and titles the last page asked for.
size_t formatAsked()
{
    size_t bytes = 0;
    for (const auto& [row, column] : g_asked) {
        const vtdata::DataRow* each = g_table.row(row);
        if (!each)
            continue;
        if (column < 0)
            bytes += vtdata::RowTitle(g_table, row, g_look.rowTitles).size();
        else
            bytes += vtdata::CellNumber(each->number(column), g_look.significantDigits, false).size();
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("VISTREL_BACKEND", "headless", 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    g_look.rowTitles = 7;
    g_look.significantDigits = 9;

    if (!fillTable()) {
        std::fprintf(stderr, "dclistbench: no memory for the table\n");
        return 1;
    }
    HWND dialog = CreateDialogIndirectParam(nullptr, &kDialog, nullptr, &benchDialogProc, 0);
    if (!dialog) {
        std::fprintf(stderr, "dclistbench: the dialog could not be made\n");
        return 1;
    }
    std::vector<std::string> titleText;
    for (int c = 0; c < kColumns; ++c)
        titleText.push_back("Measure " + std::to_string(c + 1) + "\n(unit)");
    std::vector<const char*> titles;
    for (const auto& t : titleText)
        titles.push_back(t.c_str());
    const std::string caption = vtdata::RowCaption(7, "Row:", "Block:", "Sub:");
    GridDesc d {};
    d.columns = kColumns;
    d.rows = g_table.rowCount();
    d.cellWidth = 15;
    d.rowTitleWidth = vtdata::RowTitleWidth(7);
    d.columnTitles = titles.data();
    d.columnFlags = GRID_SELECT;
    d.rowFlags = GRID_SELECT;
    d.caption = caption.c_str();

    HWND grid = nullptr;
    const auto describe = benchstats::timeInTurn(std::max(3, rounds / 5), {[&] {
        grid = GridCreate(dialog, 1000, &d);
        SendMessage(grid, GM_SETCALLBACK, 0, reinterpret_cast<LPARAM>(&answer));
    }});
    if (!grid) {
        std::fprintf(stderr, "dclistbench: GridCreate failed\n");
        return 1;
    }
    paintNow(grid);

    std::mt19937 pick(11);
    std::uniform_int_distribution<int> rowOf(0, kRows - 1);
    int target = 0;
    auto page = [&] {
        SendMessage(grid, GM_SCROLLTOROW, static_cast<WPARAM>(target), 0);
        paintNow(grid);
    };
    auto floor = [&] {
        volatile size_t sink = formatAsked();
        (void)sink;
    };
    // Each round: a new row, its page drawn (the cells it asks for kept),
    // then the floor on those cells.
    auto measure = [&](const char* what) {
        std::vector<double> ours, floors;
        double coldOurs = 0, coldFloor = 0;
        for (int r = 0; r <= rounds; ++r) {
            target = rowOf(pick);
            g_asked.clear();
            g_keep = true;
            const double t = benchstats::msOf(page);
            g_keep = false;
            const double f = benchstats::msOf(floor);
            if (r == 0) {
                coldOurs = t;
                coldFloor = f;
            } else {
                ours.push_back(t);
                floors.push_back(f);
            }
        }
        benchstats::Figure o = benchstats::figureOf(ours), fl = benchstats::figureOf(floors);
        o.cold = coldOurs;
        fl.cold = coldFloor;
        std::printf("  %-44s cold %7.2f   warm %s\n", what, o.cold, benchstats::show(o, 3).c_str());
        std::printf("  %-44s cold %7.2f   warm %s   (%zu titles and cells)\n", "  floor: their texts formatted",
            fl.cold, benchstats::show(fl, 3).c_str(), g_asked.size());
        std::printf("  %-44s %s\n", "  page / floor (medians)", benchstats::ratio(o, fl).c_str());
    };

    std::printf("dclistbench: %d rows x %d columns in %d blocks, one thread, load %.2f\n", kRows, kColumns, kBlocks,
        benchstats::loadAverage());
    std::printf("  %-44s cold %7.2f   warm %s\n", "grid described (GridCreate, 10^6 rows)", describe[0].cold,
        benchstats::show(describe[0], 3).c_str());
    measure("one page drawn, table order (ms)");
    const double sortMs = benchstats::msOf([&] { g_sort.sortBy(g_table, 0); });
    std::printf("  %-44s %.2f ms (once)\n", "sorted by column 1 (descending)", sortMs);
    measure("one page drawn, sorted (ms)");
    GridDestroy(grid);
    DestroyWindow(dialog);
    return 0;
}
