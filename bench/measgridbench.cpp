// measgridbench: the measurement tool's features page refreshing its
// tables for 10,000 features.
//
// In the same run and on one thread:
//   - the features page (offscreen, 1000 x 700) rebuilding its feature
//     table for 10,000 features (lines and circles), computing and filling
//     the statistics table, and drawing both grids, every cell's text asked
//     from the page;
//   - beside it the floor: two KSGRID32 grids of the same size, columns and
//     rows on a dialog of their own, made with the same cells given as
//     ready texts and drawn;
//   - the document's statistics computed alone, the part of the refresh
//     the floor has no share of.
// Target: under 100 ms, and at most 1.5x the floor.  The figures are in
// milliseconds: the first round (cold) beside the median, minimum and
// maximum of the rounds.
//
//   measgridbench [rounds]   (default 15)
#include "bench_setup.h"
#include "bench_stats.h"

#include "featurespage.h"
#include "ksgrid_grid.h"
#include "meastools.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kFeatures = 10000;
constexpr int kColumns = vtmsur::kFeatureColumns - 1;
constexpr RECT kArea {0, 0, 1000, 700};

// The floor's dialog: the two grids and their ready texts.
struct Floor {
    std::vector<std::string> cells;      // rows x kColumns
    std::vector<std::string> statistics; // 7 x kColumns
    std::vector<std::string> titles;     // kColumns
    int rows = 0;
};

const VtDlgItem kFloorItems[] = {
    {1044, "STATIC", "", WS_VISIBLE, 0, 4, 4, 300, 200},
    {1045, "STATIC", "", WS_VISIBLE, 0, 4, 210, 300, 40},
};
const VtDlgTemplate kFloorTemplate
    = {nullptr, 0, "", WS_CHILD | DS_CONTROL, 0, 0, 660, 460, kFloorItems, 2, nullptr, 0};

void put(GridRequest& r, const std::string& s)
{
    const size_t n = std::min(s.size(), sizeof r.text - 1);
    std::memcpy(r.text, s.data(), n);
    r.text[n] = '\0';
}

INT_PTR CALLBACK FloorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtr(dialog, GWLP_USERDATA, lParam);
        return TRUE;
    }
    auto* f = reinterpret_cast<Floor*>(GetWindowLongPtr(dialog, GWLP_USERDATA));
    if (message != WM_COMMAND || !f || !lParam)
        return FALSE;
    auto& r = *reinterpret_cast<GridRequest*>(lParam);
    const bool stats = LOWORD(wParam) == 1045;
    switch (r.code) {
    case GRQ_COLUMN_TITLE:
        put(r, f->titles[static_cast<size_t>(r.column)]);
        break;
    case GRQ_ROW_TITLE:
        put(r, stats ? std::string() : std::to_string(r.row + 1));
        break;
    case GRQ_CELL:
        put(r, (stats ? f->statistics : f->cells)[static_cast<size_t>(r.row) * kColumns + r.column]);
        r.background = 0xE0E0E0;
        break;
    default:
        break;
    }
    return TRUE;
}

void placeGrid(HWND grid, int x, int y, int w, int h)
{
    SendMessage(grid, GM_LAYOUT, 0, 0);
    MoveWindow(grid, x, y, w, h, FALSE);
    SendMessage(grid, GM_LAYOUT, 0, 0);
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 15;
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("measgridbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const CORIMG image = CorImgCreateEx(1024, 1024, 1, IMC_GRAY, 0);
    HWND view = image >= 0 ? OpenImageWindow(nullptr, image, nullptr, 0) : nullptr;
    vtmsur::tool().Enter(frame, nullptr);
    vtmsur::MeasurementTask* task = vtmsur::tool().task(true);
    vtmsur::ToolState* state = task ? task->state(true) : nullptr;
    CkGraphOverlay* overlay = state ? vtmsur::ActiveOverlay(*task, true) : nullptr;
    vtmsur::MeasurementDocument* doc = overlay ? vtmsur::DocumentOf(*task, overlay) : nullptr;
    if (!view || !doc) {
        std::fprintf(stderr, "measgridbench: no image window or no measurement document\n");
        return 1;
    }
    for (int i = 0; i < kFeatures; ++i) {
        const int x = i % 1000, y = i / 10;
        const bool made = i % 2 ? doc->Add(vtmsur::kKindLine, {{x, y}, {x + 20 + i % 37, y + 7}}) != nullptr
                                : doc->Add(vtmsur::kKindCircle, {{x, y}, {x + 5 + i % 23, y + 5 + i % 23}}) != nullptr;
        if (!made) {
            std::fprintf(stderr, "measgridbench: feature %d was not made\n", i);
            return 1;
        }
    }

    // The page, with its statistics shown.
    std::unique_ptr<vtmsur::FeaturesPage> made = vtmsur::MakeFeaturesPage(*task);
    auto* page = dynamic_cast<vtmsur::FeaturesTablePage*>(made.get());
    if (!page || !page->Create(frame, kArea)) {
        std::fprintf(stderr, "measgridbench: the features page was not made\n");
        return 1;
    }
    page->SetStatisticsShown(true);
    ShowWindow(page->Window(), SW_SHOWNA);

    // The floor: the same cells as ready texts.
    Floor floor;
    floor.rows = page->RowCount();
    for (int c = 1; c < vtmsur::kFeatureColumns; ++c)
        floor.titles.push_back(page->CellText(0, 0, c));
    floor.cells.reserve(static_cast<size_t>(floor.rows) * kColumns);
    for (int r = 1; r <= floor.rows; ++r)
        for (int c = 1; c < vtmsur::kFeatureColumns; ++c)
            floor.cells.push_back(page->CellText(0, r, c));
    for (int r = 1; r <= vtmsur::kStatisticsRows; ++r)
        for (int c = 1; c < vtmsur::kFeatureColumns; ++c)
            floor.statistics.push_back(page->CellText(1, r, c));
    HWND floorDialog = CreateDialogIndirectParam(
        vtsysModuleFromAddress(&kFloorTemplate), &kFloorTemplate, frame, &FloorProc, reinterpret_cast<LPARAM>(&floor));
    if (!floorDialog || floor.rows != kFeatures) {
        std::fprintf(stderr, "measgridbench: the floor's grids were not made (%d rows)\n", floor.rows);
        return 1;
    }
    MoveWindow(floorDialog, kArea.left, kArea.top, kArea.right - kArea.left, kArea.bottom - kArea.top, FALSE);
    ShowWindow(floorDialog, SW_SHOWNA);

    const double load = benchstats::loadAverage();
    std::printf(
        "measgridbench: %d features (lines and circles), %d rounds, one thread, load %.2f\n", kFeatures, rounds, load);
    std::printf("  %-52s %s\n", "", "ms median (min-max), first run as cold");

    auto refresh = [&] {
        page->RebuildFeatureTable(true);
        UpdateWindow(page->Window());
    };
    auto direct = [&] {
        for (int id : {1044, 1045}) {
            GridDesc d {};
            d.columns = kColumns;
            d.rows = id == 1044 ? floor.rows : vtmsur::kStatisticsRows;
            d.cellWidth = 12;
            d.rowTitleWidth = 5;
            GridCreate(floorDialog, id, &d);
        }
        placeGrid(GetDlgItem(floorDialog, 1044), 6, 6, 988, 574);
        placeGrid(GetDlgItem(floorDialog, 1045), 6, 584, 988, 110);
        RedrawWindow(floorDialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        UpdateWindow(floorDialog);
    };
    const std::vector<benchstats::Figure> figures = benchstats::timeInTurn(rounds, {refresh, direct});
    // Apart, so that its reading the features does not warm them for the
    // refresh.
    const std::vector<benchstats::Figure> statistics
        = benchstats::timeInTurn(rounds, {[&] { doc->ComputeStatistics(); }});
    const bool ok = page->RowCount() == kFeatures
        && page->CellText(1, vtmsur::kStatSamples, vtmsur::ColumnOfCode(vtmsur::MDATA_AREA)) == " 5000";
    if (!ok) {
        std::fprintf(stderr, "measgridbench: the page does not show the features\n");
        return 1;
    }
    benchstats::printRow(52, "features page: feature + statistics tables refreshed", "1", figures[0],
        benchstats::ratio(figures[0], figures[1]) + " of the grids filled directly (target 1.5x), target < 100 ms");
    benchstats::printRow(52, "two KSGRID32 grids made with the same cells", "1", figures[1]);
    benchstats::printRow(52, "of the refresh: the statistics computed alone", "1", statistics[0]);

    DestroyWindow(floorDialog);
    made.reset();
    CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
    vtmsur::tool().dropTask();
    if (IsWindow(frame))
        delete appfw::Window::fromHandle(frame);
    SetMainWindow(nullptr);
    return 0;
}
