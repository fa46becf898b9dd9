// The grid window with a large table: 100,000 rows x 20 columns of values.
//
// - fill: GridCreate on a dialog's static item, which copies the values,
//   the row data and the titles and lays the grid out; beside it the floor,
//   a plain copy of the same arrays.
// - scroll: from the top to the bottom a page at a time, each step one
//   scroll-bar message that repaints the cell and row-title panes and the
//   corner at once (offscreen surfaces, headless); beside it the floor, one
//   screen of the same cells filled and written (rectangle, edges, text)
//   into a memory bitmap of the pane's size without any grid logic.
//
// Each figure: the first run cold, then warm rounds (fill) or every step
// of the warm passes (scroll); median with min and max, in ms.  Everything
// runs on the calling thread, as a grid runs on its dialog's thread.
//
//   grid_bench [rows] [warm rounds]
#include "bench_stats.h"

#include "ksgrid_grid.h"
#include "vtutil/files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 20;

INT_PTR CALLBACK benchDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

const VtDlgItem kBenchItems[] = {{100, "STATIC", "", WS_VISIBLE, 0, 4, 4, 700, 400}};
const VtDlgTemplate kBenchDialog
    = {nullptr, 4200, "Grid bench", WS_POPUP | WS_VISIBLE, 0, 0, 710, 410, kBenchItems, 1, "MS Sans Serif", 8};

std::string figureLine(const char* what, const benchstats::Figure& f, const benchstats::Figure* floor)
{
    char s[200];
    std::snprintf(s, sizeof s, "%-34s cold %8.2f   warm %s", what, f.cold, benchstats::show(f, 3).c_str());
    std::string out = s;
    if (floor)
        out += "   " + benchstats::ratio(f, *floor) + " of the floor";
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("VISTREL_BACKEND", "headless", 0);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    std::vector<float> values(static_cast<size_t>(rows) * kColumns);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i % 9973) * 0.37f;
    std::vector<int> rowData(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        rowData[static_cast<size_t>(r)] = r + 1;
    std::vector<std::string> titleText;
    for (int c = 0; c < kColumns; ++c)
        titleText.push_back("Measure " + std::to_string(c + 1) + "\nunit");
    std::vector<const char*> titles;
    for (const auto& t : titleText)
        titles.push_back(t.c_str());

    GridDesc desc {};
    desc.columns = kColumns;
    desc.rows = rows;
    desc.cellWidth = 9;
    desc.rowTitleWidth = 7;
    desc.values = values.data();
    desc.columnTitles = titles.data();
    desc.rowData = rowData.data();
    desc.rowFlags = GRID_TITLE_DATA | GRID_SELECT;
    desc.caption = "Objects\nmeasured";

    HWND dialog = CreateDialogIndirectParam(nullptr, &kBenchDialog, nullptr, &benchDialogProc, 0);
    if (!dialog) {
        std::fprintf(stderr, "grid_bench: the dialog could not be made\n");
        return 1;
    }

    // ---- fill --------------------------------------------------------------------
    HWND item = nullptr;
    std::vector<float> valuesCopy;
    std::vector<int> dataCopy;
    const auto fillFigures = benchstats::timeInTurn(rounds,
        {[&] { item = GridCreate(dialog, 100, &desc); },
            [&] {
                valuesCopy.assign(values.begin(), values.end());
                dataCopy.assign(rowData.begin(), rowData.end());
            }},
        {[&] {
             if (item)
                 GridDestroy(item);
             item = nullptr;
         },
            [&] {
                valuesCopy.clear();
                valuesCopy.shrink_to_fit();
                dataCopy.clear();
                dataCopy.shrink_to_fit();
            }});
    if (!item) {
        std::fprintf(stderr, "grid_bench: GridCreate failed\n");
        return 1;
    }

    HWND cells = GetDlgItem(item, 2), vbar = GetDlgItem(item, 5);
    RECT pane {};
    GetClientRect(cells, &pane);
    int minPos = 0, maxPos = 0;
    GetScrollRange(vbar, SB_CTL, &minPos, &maxPos);

    // ---- scroll ------------------------------------------------------------------
    // One pass: back to the top, then page down to the bottom; each step timed.
    auto pass = [&](std::vector<double>& steps) {
        SendMessage(item, GM_SCROLLTOROW, 0, 0);
        UpdateWindow(item);
        for (HWND child : {GetDlgItem(item, 2), GetDlgItem(item, 3), GetDlgItem(item, 4)})
            UpdateWindow(child);
        int guard = 0;
        while (GetScrollPos(vbar, SB_CTL) < maxPos && guard++ < rows) {
            steps.push_back(benchstats::msOf(
                [&] { SendMessage(item, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), reinterpret_cast<LPARAM>(vbar)); }));
        }
    };
    std::vector<double> coldSteps, warmSteps;
    pass(coldSteps);
    for (int r = 0; r < std::max(1, rounds / 2); ++r)
        pass(warmSteps);

    // The floor: one screen of the same cells into a memory bitmap.
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, pane.right, pane.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
    HGDIOBJ oldFont = SelectObject(mem, GetStockObject(DEFAULT_GUI_FONT));
    SIZE digits {};
    GetTextExtentPoint32(mem, "00000", 5, &digits);
    const int rowHeight = static_cast<int>(digits.cy + 4);
    const int shownRows = std::max(1, static_cast<int>(pane.bottom / rowHeight));
    const int shownColumns
        = std::clamp(static_cast<int>(pane.right / (digits.cx / 5 * desc.cellWidth + 14)), 1, kColumns);
    const int columnWidth = static_cast<int>(pane.right) / shownColumns;
    std::vector<std::string> texts;
    char buf[32];
    for (int r = 0; r < shownRows; ++r)
        for (int c = 0; c < shownColumns; ++c)
            texts.push_back(ftoa(values[static_cast<size_t>(r) * kColumns + c], buf, FTOA_FORMAT(8, 0)));
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255)), grey = CreateSolidBrush(RGB(128, 128, 128));
    auto fillRect = [&](int l, int t, int rr, int b, COLORREF color) {
        const RECT rc {l, t, rr, b};
        FillRect(mem, &rc, color == RGB(255, 255, 255) ? white : grey);
    };
    auto floorScreen = [&] {
        SetBkMode(mem, TRANSPARENT);
        size_t k = 0;
        for (int r = 0; r < shownRows; ++r)
            for (int c = 0; c < shownColumns; ++c, ++k) {
                const int x = c * columnWidth, y = r * rowHeight;
                fillRect(x + 1, y + 1, x + columnWidth, y + rowHeight, RGB(255, 255, 255));
                fillRect(x, y, x + columnWidth + 1, y + 1, RGB(255, 255, 255));
                fillRect(x, y, x + 1, y + rowHeight + 1, RGB(255, 255, 255));
                fillRect(x + 1, y + rowHeight, x + columnWidth + 1, y + rowHeight + 1, RGB(128, 128, 128));
                fillRect(x + columnWidth, y + 1, x + columnWidth + 1, y + rowHeight + 1, RGB(128, 128, 128));
                RECT t {x + 7, y, x + columnWidth - 7, y + rowHeight + 1};
                DrawText(mem, texts[k].c_str(), static_cast<int>(texts[k].size()), &t,
                    DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
            }
    };
    std::vector<double> floorSteps;
    const double floorCold = benchstats::msOf(floorScreen);
    for (size_t i = 0; i < std::max<size_t>(warmSteps.size(), 50); ++i)
        floorSteps.push_back(benchstats::msOf(floorScreen));
    SelectObject(mem, oldFont);
    SelectObject(mem, oldBitmap);
    DeleteObject(bitmap);
    DeleteObject(white);
    DeleteObject(grey);
    DeleteDC(mem);

    auto stepFigure = [](const std::vector<double>& steps, double cold) {
        benchstats::Figure f = benchstats::figureOf(steps);
        f.cold = cold;
        return f;
    };
    const benchstats::Figure coldFigure = stepFigure(coldSteps, coldSteps.empty() ? 0 : coldSteps.front());
    const benchstats::Figure warmFigure = stepFigure(warmSteps, coldSteps.empty() ? 0 : coldSteps.front());
    const benchstats::Figure floorFigure = stepFigure(floorSteps, floorCold);

    std::printf("grid of %d rows x %d columns; cell pane %ld x %ld pixels, %d x %d cells a screen\n", rows, kColumns,
        static_cast<long>(pane.right), static_cast<long>(pane.bottom), shownColumns, shownRows);
    std::printf("threads: 1 (the grid paints on its dialog's thread); times in ms; fill: %d warm rounds; scroll: "
                "%zu page steps a pass, %d warm passes\n",
        rounds, coldSteps.size(), std::max(1, rounds / 2));
    std::printf("%s\n", figureLine("GridCreate (copy + layout)", fillFigures[0], &fillFigures[1]).c_str());
    std::printf("%s\n", figureLine("  floor: copy of the arrays", fillFigures[1], nullptr).c_str());
    std::printf("%s\n", figureLine("scroll step, first pass (per step)", coldFigure, &floorFigure).c_str());
    std::printf("%s\n", figureLine("scroll step, warm passes", warmFigure, &floorFigure).c_str());
    std::printf("%s\n", figureLine("  floor: one screen of cells", floorFigure, nullptr).c_str());
    DestroyWindow(dialog);
    return 0;
}
