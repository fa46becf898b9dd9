// The features page: the feature table, one row per feature with its name
// and values, and under it the statistics table of every value, the
// splitter bar between them.
#include "featurespage.h"

#include "ksgrid_grid.h"
#include "measpage.h"
#include "meastools.h"

#include "kspfx/host.h"
#include "vtutil/resources.h"

#include <ksovr50.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vtmsur {

namespace {

using namespace vtutil::styles;

// Shows the features of the current document in one grid and their statistics in a second one
// below. The grids keep no texts: they ask for each cell through WM_COMMAND, and the page answers
// from the document, so most changes need only a redraw. The page holds the feature id behind each
// row, the marked cells and the selection mode. Selections travel both ways between rows and
// graphic objects, with m_syncing stopping the echo. Calls made before Create are only noted as
// pending, and Create then builds the table.
constexpr DWORD kPageStyle = WS_CHILD | WS_CLIPCHILDREN | DS_CONTROL;
constexpr DWORD kPlaceholder = WS_VISIBLE | SS_LEFT;
constexpr int kMargin = 6;
constexpr int kGap = 4;
constexpr int kGridColumns = kFeatureColumns - 1; // the row number is the row title
// Posted by the page to itself, to take back a cell selection after the grid has finished with it.
constexpr UINT kDeselectCell = WM_APP + 44;

const VtDlgItem kPageItems[] = {
    {kFeatureGridId, "STATIC", "", kPlaceholder, 0, 4, 4, 200, 80},
    {kStatisticsGridId, "STATIC", "", kPlaceholder, 0, 4, 88, 200, 30},
};
const VtDlgTemplate kPageTemplate = {nullptr, kFeaturesPageTemplate, "", kPageStyle, 0, 0, 212, 124, kPageItems,
    vtutil::ItemCount(kPageItems), "MS UI Gothic", 9};

const vtutil::DialogTemplates g_templates {&kPageTemplate};
const vtutil::StringTable g_strings(kFeatureTableStrings);

std::string text(int id)
{
    // The address of the template names the module that holds this code, so its strings are found
    // even if it is not the program's main module.
    return vtutil::LoadText(vtsysModuleFromAddress(&kPageTemplate), static_cast<UINT>(id));
}

// A text into a request, cut at a whole character.
void answer(GridRequest& r, const std::string& s)
{
    // A byte of the form 10xxxxxx at the cut continues a UTF-8 character, so the cut moves back to
    // that character's first byte. With room for 7 bytes, "ab測定" (8 bytes) would be cut inside the
    // last character; n goes from 7 to 5 and "ab測" remains.
    size_t n = std::min(s.size(), sizeof r.text - 1);
    while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(r.text, s.data(), n);
    r.text[n] = '\0';
}

// Null until WM_INITDIALOG has stored the page, and again once the page's destructor has cleared
// it; callers have to test for it.
FeaturesTablePage* pageOf(HWND window)
{
    return window ? reinterpret_cast<FeaturesTablePage*>(GetWindowLongPtr(window, GWLP_USERDATA)) : nullptr;
}

INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The page pointer comes as the creation parameter. Messages sent before this one find no page
    // and are left to the dialog's default handling.
    if (message == WM_INITDIALOG) {
        SetWindowLongPtr(window, GWLP_USERDATA, lParam);
        return TRUE;
    }
    FeaturesTablePage* page = pageOf(window);
    return page ? page->Handle(message, wParam, lParam) : FALSE;
}

// The panes of a grid: the item's children of the grid's own class.
LRESULT CALLBACK PaneHook(HWND pane, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A pane is a child of the grid item, and the item a child of the page window, so the page is
    // two parents up.
    const HWND item = GetParent(pane);
    const HWND window = item ? GetParent(item) : nullptr;
    if (FeaturesTablePage* page = pageOf(window)) {
        const int grid = GetDlgCtrlID(item) == kStatisticsGridId ? 1 : 0;
        if (page->PaneInput(pane, grid, message, wParam, lParam))
            return 0;
    }
    // Calls the grid's own procedure by name, so no earlier procedure has to be remembered and
    // hooking a pane twice does no harm.
    return DlgCellsProc(pane, message, wParam, lParam);
}

LRESULT CALLBACK EditHook(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

// The horizontal scroll bar of a grid item, null when it has none.
HWND horizontalBar(HWND item)
{
    for (HWND child = item ? GetWindow(item, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[32] = {};
        GetClassName(child, name, sizeof name);
        // SBS_HORZ is zero and cannot be tested for, so a bar that is not vertical is taken as
        // horizontal.
        if (std::strcmp(name, "SCROLLBAR") == 0 && !(GetWindowLongPtr(child, GWL_STYLE) & SBS_VERT))
            return child;
    }
    return nullptr;
}

// The feature grid's item: its columns scrolled sideways, the statistics
// grid follows.
LRESULT CALLBACK FeatureItemHook(HWND item, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The grid handles the scroll first, because FollowColumns reads the position that results
    // from it.
    const LRESULT result = DlgGridProc(item, message, wParam, lParam);
    if (message == WM_HSCROLL && lParam && reinterpret_cast<HWND>(lParam) == horizontalBar(item))
        if (FeaturesTablePage* page = pageOf(GetParent(item)))
            page->FollowColumns(wParam);
    return result;
}

} // namespace

FeaturesTablePage::FeaturesTablePage(MeasurementTask& task)
    : m_task(task)
{
}

FeaturesTablePage::~FeaturesTablePage()
{
    if (m_window && IsWindow(m_window)) {
        // The window loses its page first, so messages sent during its destruction do not reach an
        // object that is being taken apart.
        SetWindowLongPtr(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

// The document may be null, and may change between two calls; callers fetch it anew and test it.
MeasurementDocument* FeaturesTablePage::document() const
{
    return m_task.currentDocument ? m_task.currentDocument : m_task.activeDocument(false);
}

bool FeaturesTablePage::showFitPoints() const
{
    const ToolState* s = m_task.state(false);
    return s && s->options.showFitPoints;
}

// Without a tool state the basic layout is assumed.
bool FeaturesTablePage::basicLayout() const
{
    const ToolState* s = m_task.state(false);
    return !s || s->layout == 0;
}

// The selection arrow counts only while no drawing tool is chosen, that is with a negative
// currentTool. Selecting by rows and deleting depend on it.
bool FeaturesTablePage::arrowIsCurrent() const
{
    const ToolState* s = m_task.state(false);
    return s && s->selectionArrow && s->currentTool < 0;
}

void FeaturesTablePage::record(const std::string& statement) const
{
    // A running macro causes the same calls as the user does; its statements must not be recorded
    // a second time.
    if (pfx::MacroRunning(m_task.MainWindow()))
        return;
    RecordStatement(m_task, statement);
}

HWND FeaturesTablePage::Create(HWND toolWindow, const RECT& area)
{
    // A second call gives the existing window and ignores the area; Place is the way to move it.
    if (m_window)
        return m_window;
    m_window = CreateDialogIndirectParam(
        vtsysModuleFromAddress(&kPageTemplate), &kPageTemplate, toolWindow, &PageProc, reinterpret_cast<LPARAM>(this));
    if (!m_window)
        return nullptr;
    // The page's background: white on displays of 256 colours or fewer.
    HDC screen = GetDC(nullptr);
    m_background = screen && GetDeviceCaps(screen, BITSPIXEL) <= 8 ? 0xFFFFFF : 0xE0E0E0;
    if (screen)
        ReleaseDC(nullptr, screen);
    MoveWindow(m_window, area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
    const ToolState* s = m_task.state(false);
    // The page may be made while the arrow is already in use, and its rows are selectable from the
    // start then.
    m_mode = s && s->selectionArrow && s->currentTool < 0 ? 1 : 0;
    m_rowIds.clear();
    // The grids have to be set up before the splitter is attached and the widths are sent. They
    // start without rows; RebuildFeatureTable below adds them.
    configureGrids();
    m_grid = GetDlgItem(m_window, kFeatureGridId);
    m_stats = GetDlgItem(m_window, kStatisticsGridId);
    // Only the feature grid's item is hooked, so the scroll messages sent to the statistics do not
    // come back as new ones.
    if (m_grid)
        SetWindowLongPtr(m_grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FeatureItemHook));
    const int baseY = HIWORD(GetDialogBaseUnits());
    const RECT none {0, 0, 0, 0};
    if (m_splitter.Create(WS_CHILD, none, m_window, kSplitterId)) {
        // Twelve dialog units for each part, plus a scroll bar's height for the upper one: with a
        // base height of 16 that is 24 pixels.
        m_splitter.SetMinimumDistances(12 * baseY / 8 + GetSystemMetrics(SM_CYHSCROLL), 12 * baseY / 8);
        m_splitter.Attach(m_grid, m_stats);
    }
    m_edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 10, 10, m_window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kNameEditId)), nullptr, nullptr);
    if (m_edit) {
        // The earlier procedure is kept, as EditHook passes on through it what the page does not
        // take.
        m_editProc
            = reinterpret_cast<WNDPROC>(SetWindowLongPtr(m_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditHook)));
    }
    showWidths();
    // Left set so that the first build counts as due; the rebuild clears it.
    m_pending = true;
    RebuildFeatureTable(true);
    layOut();
    return m_window;
}

// Sets up both grids for the present rows and mode: in mode 1 rows of the feature table can be
// selected, several at a time; in mode 2 single cells in both tables; in mode 0 neither. Callers
// that have rows on show set m_syncing round it, so that selection reports from the grid are not
// taken for the user's.
void FeaturesTablePage::configureGrids()
{
    if (!m_window)
        return;
    GridDesc feature {};
    feature.columns = kGridColumns;
    feature.rows = static_cast<int>(m_rowIds.size());
    feature.cellWidth = 12;
    feature.rowTitleWidth = 5;
    feature.cellFlags = m_mode == 2 ? GRID_CELL_SELECT : 0;
    feature.rowFlags = m_mode == 1 ? GRID_SELECT | GRID_MULTI : 0;
    GridCreate(m_window, kFeatureGridId, &feature);
    GridDesc stats = feature;
    stats.rows = kStatisticsRows;
    stats.rowFlags = 0;
    GridCreate(m_window, kStatisticsGridId, &stats);
    // Done after each set-up, so the panes present by then have the hook.
    hookPanes();
}

void FeaturesTablePage::hookPanes()
{
    for (HWND item : {GetDlgItem(m_window, kFeatureGridId), GetDlgItem(m_window, kStatisticsGridId)}) {
        if (!item)
            continue;
        for (HWND child = GetWindow(item, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char name[32] = {};
            GetClassName(child, name, sizeof name);
            if (std::strcmp(name, KSGRID_CLASS) == 0)
                SetWindowLongPtr(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaneHook));
        }
    }
}

void FeaturesTablePage::Place(const RECT& area)
{
    if (!m_window)
        return;
    MoveWindow(m_window, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    layOut();
}

void FeaturesTablePage::placeGrid(HWND grid, const RECT& rect, bool visible)
{
    if (!grid)
        return;
    // The grid follows its dialog's growth at its own layout: that is
    // taken first, then the grid is put where the page wants it.
    SendMessage(grid, GM_LAYOUT, 0, 0);
    // Negative sizes, possible in a very small page, are raised to zero.
    MoveWindow(grid, rect.left, rect.top, std::max<LONG>(0, rect.right - rect.left),
        std::max<LONG>(0, rect.bottom - rect.top), TRUE);
    SendMessage(grid, GM_LAYOUT, 0, 0);
    // Shown without activation, so laying out does not take the focus from another window.
    ShowWindow(grid, visible ? SW_SHOWNA : SW_HIDE);
}

void FeaturesTablePage::layOut()
{
    if (!m_window)
        return;
    RECT r {};
    GetClientRect(m_window, &r);
    InflateRect(&r, -kMargin, -kMargin);
    // A client area smaller than its two margins would turn the rectangle inside out; it becomes
    // empty instead.
    if (r.bottom < r.top)
        r.bottom = r.top;
    if (r.right < r.left)
        r.right = r.left;
    const HWND bar = m_splitter.Window();
    if (m_showStatistics) {
        const int baseY = HIWORD(GetDialogBaseUnits());
        const int available = static_cast<int>(r.bottom - r.top);
        // The wish in statHeight is limited so that the gap and 12 dialog units stay for the upper
        // grid. In a client 300 high with a base height of 16, 288 are available: a wish of 80 is
        // kept, one of 500 becomes 260 and leaves the upper grid 24. statHeight itself is not
        // changed, so a larger page gives the wished height back.
        const int height = std::max(0, std::min(m_layout.statHeight, available - kGap - 12 * baseY / 8));
        const RECT lower {r.left, r.bottom - height, r.right, r.bottom};
        const RECT upper {r.left, r.top, r.right, std::max(r.top, lower.top - kGap)};
        placeGrid(m_grid, upper, true);
        placeGrid(m_stats, lower, true);
        if (bar) {
            // The bar fills just the gap between the two grids.
            MoveWindow(bar, r.left, upper.bottom, r.right - r.left, lower.top - upper.bottom, TRUE);
            ShowWindow(bar, SW_SHOWNA);
            InvalidateRect(bar, nullptr, TRUE);
        }
    } else {
        placeGrid(m_grid, r, true);
        // Hidden, the statistics are put at the lower edge with no height, and the feature grid
        // takes the whole area.
        placeGrid(m_stats, RECT {r.left, r.bottom, r.right, r.bottom}, false);
        if (bar)
            ShowWindow(bar, SW_HIDE);
    }
}

void FeaturesTablePage::SetStatisticsShown(bool shown)
{
    if (m_showStatistics == shown)
        return;
    m_showStatistics = shown;
    if (!m_window)
        return;
    // Filled before the layout, so the table appears with present values. Without a window only
    // the flag is kept, for Create to use.
    if (shown)
        FillStatistics();
    layOut();
}

void FeaturesTablePage::redraw(HWND grid) const
{
    if (grid)
        RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// The general update: without force only what is pending is rebuilt, and changes to shown rows go
// through the row methods instead.
void FeaturesTablePage::Refresh(bool force)
{
    if (!m_window) {
        m_pending = true;
        return;
    }
    // The statistics table is shown as the options say.
    if (const ToolState* s = m_task.state(false))
        SetStatisticsShown(s->options.showStatistics);
    RebuildFeatureTable(force);
    // A rebuild with the statistics hidden leaves m_statisticsPending set; they are filled once
    // they are on show.
    if (m_showStatistics && (force || m_statisticsPending))
        FillStatistics();
}

// ---- settings ----------------------------------------------------------------------

void FeaturesTablePage::LoadSettings(const PageStore& store)
{
    std::array<int32_t, kFeatureColumns> stored {};
    const bool read = store.getBinary("FeatColWidths", stored.data(), sizeof stored);
    // A failed read passes null and not the array, whose zeros would pass as valid widths.
    const int replaced = m_layout.LoadWidths(read ? stored.data() : nullptr);
    if (replaced > 0)
        std::fprintf(stderr,
            "%s: FeatColWidths: %d of the stored column widths were not from 0 to 999 and are "
            "back to their defaults\n",
            text(kTextManualMeasurement).c_str(), replaced);
    m_layout.LoadStatHeight(store.getInt("FeatStatHeight", 0));
    if (const ToolState* s = m_task.state(false))
        SetStatisticsShown(s->options.showStatistics);
    // Also works before the window exists: m_shown is filled, and the grids that are missing are
    // passed over.
    showWidths();
}

void FeaturesTablePage::SaveSettings(PageStore& store)
{
    // Built from the widths on show and the layout, so that columns collapsed by the layout can be
    // told from columns of no width.
    const std::array<int32_t, kFeatureColumns> widths = m_layout.WidthsToSave(m_shown, basicLayout());
    store.setBinary("FeatColWidths", widths.data(), sizeof widths);
    store.setInt("FeatStatHeight", m_layout.statHeight);
}

void FeaturesTablePage::ApplyColumnWidths()
{
    const bool basic = basicLayout();
    // What the columns show is kept first (a collapsed column keeps the
    // width it had before it collapsed).
    if (basic)
        m_layout.widths = m_layout.WidthsToSave(m_shown, true);
    showWidths();
}

void FeaturesTablePage::showWidths()
{
    const bool basic = basicLayout();
    // m_shown is filled for all columns, with or without grids, because SaveSettings and
    // ApplyColumnWidths work from it.
    for (int c = 0; c < kFeatureColumns; ++c)
        m_shown[static_cast<size_t>(c)] = m_layout.ShownWidth(c, basic);
    // The row numbers are the grids' row titles: the grids' columns are
    // the table's from 1 on.  The statistics take the same widths, so
    // that their columns stand under the feature table's.
    static_assert(sizeof(int32_t) == sizeof(int));
    // Entry 0 is the row number's width and is skipped, so table column 1, the name, becomes grid
    // column 0.
    const auto* widths = reinterpret_cast<const int*>(m_shown.data() + 1);
    for (HWND grid : {m_grid, m_stats})
        if (grid)
            SendMessage(grid, GM_SETCOLUMNWIDTHS, kGridColumns, reinterpret_cast<LPARAM>(widths));
}

void FeaturesTablePage::FollowColumns(WPARAM scroll)
{
    if (!m_showStatistics || !m_stats)
        return;
    const HWND bar = horizontalBar(m_stats);
    if (!bar)
        return;
    // Both grids have the same columns: the statistics take the feature
    // table's position.
    const HWND featureBar = horizontalBar(m_grid);
    // While the thumb is dragged the position comes with the message; for other scrolls the
    // feature grid's bar already has it. Without a bar everything is in view and the position is
    // 0.
    const int position = LOWORD(scroll) == SB_THUMBTRACK ? HIWORD(scroll)
        : featureBar                                     ? GetScrollPos(featureBar, SB_CTL)
                                                         : 0;
    // Imitates a drag of the statistics' own bar to that position, followed by the end of the
    // scroll, so the grid moves through its usual handling.
    SendMessage(m_stats, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, position), reinterpret_cast<LPARAM>(bar));
    SendMessage(m_stats, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(bar));
}

// ---- rows ---------------------------------------------------------------------------

int FeaturesTablePage::FeatureIdOfRow(int row) const
{
    // Rows count from 1 here, and 0 is the answer for the heading or a row beyond the last.
    return row >= 1 && row <= RowCount() ? m_rowIds[static_cast<size_t>(row - 1)] : 0;
}

MeasurementFeature* FeaturesTablePage::featureOfRow(int row) const
{
    const int id = FeatureIdOfRow(row);
    MeasurementDocument* d = document();
    if (!id || !d)
        return nullptr;
    // Where the feature was when its row was made, unless features before
    // it have gone since.
    MeasurementFeature* f = d->FeatureAt(m_rowHints[static_cast<size_t>(row - 1)]);
    // The hint saves a search and is trusted only if the id agrees. With ids 5, 6, 7 and 5
    // removed, the row of 6 still has hint 1, where 7 now stands; the ids differ and FindById
    // finds 6.
    return f && f->id == id ? f : d->FindById(id);
}

void FeaturesTablePage::RebuildFeatureTable(bool force)
{
    if (!m_window) {
        m_pending = true;
        return;
    }
    // Without force, a table that is up to date is left alone, with its marks and selection.
    if (!force && !m_pending)
        return;
    m_rowIds.clear();
    m_rowHints.clear();
    const MeasurementDocument* d = document();
    if (d) {
        const bool all = showFitPoints();
        m_rowIds.reserve(static_cast<size_t>(d->Count()));
        m_rowHints.reserve(static_cast<size_t>(d->Count()));
        for (int i = 0; i < d->Count(); ++i) {
            const MeasurementFeature& f = *d->FeatureAt(i);
            // Fit points get rows only when the options show them, so row numbers and document
            // indexes can differ. That is why both id and index are kept, in two lists of equal
            // length.
            if (HasFeatureRow(f, all)) {
                m_rowIds.push_back(f.id);
                m_rowHints.push_back(i);
            }
        }
    }
    // Marks are kept by row number and would point to other features after a rebuild.
    m_marked.clear();
    // The grid reports the selections made below like a user's; with this set rowSelectionChanged
    // ignores them.
    m_syncing = true;
    configureGrids();
    if (m_mode == 1 && d) {
        for (size_t r = 0; r < m_rowIds.size(); ++r) {
            // The hints were taken from this same document just above, so they can be used without
            // comparing ids.
            const MeasurementFeature* f = d->FeatureAt(m_rowHints[r]);
            if (f && f->selected)
                selectRow(static_cast<int>(r) + 1);
        }
    }
    m_syncing = false;
    m_pending = false;
    if (m_showStatistics)
        FillStatistics();
    else
        m_statisticsPending = true;
    layOut();
    redraw(m_grid);
}

void FeaturesTablePage::AppendFeatureRow(const MeasurementFeature& feature, bool refreshStatistics)
{
    if (!m_window) {
        m_pending = true;
        return;
    }
    if (!HasFeatureRow(feature, showFitPoints()))
        return;
    // A feature already listed is refreshed in its row, so that no id stands in the table twice.
    if (std::find(m_rowIds.begin(), m_rowIds.end(), feature.id) != m_rowIds.end()) {
        UpdateFeatureRow(feature);
        return;
    }
    // The lists grow before the grid does, so a cell asked for during the insertion finds its
    // feature. A hint of -1 only leads to the search by id.
    m_rowIds.push_back(feature.id);
    m_rowHints.push_back(document() ? document()->IndexOf(&feature) : -1);
    GridAddLine(m_grid, -1, nullptr, nullptr, nullptr);
    // The caller can leave this out, and the statistics then keep their old values until the next
    // fill.
    if (refreshStatistics)
        FillStatistics();
}

void FeaturesTablePage::UpdateFeatureRow(const MeasurementFeature&)
{
    if (!m_window) {
        m_pending = true;
        return;
    }
    // The cells are asked from the feature whenever they are drawn.
    redraw(m_grid);
    if (m_showStatistics)
        FillStatistics();
}

void FeaturesTablePage::UpdateFeatureName(const MeasurementFeature& feature)
{
    UpdateFeatureRow(feature);
}

// Takes out one row without a rebuild, so the other marks and the selection mode stay. The hints
// of later rows are not adjusted; featureOfRow notices the difference by the id.
void FeaturesTablePage::RemoveFeatureRow(int featureId)
{
    if (!m_window) {
        m_pending = true;
        return;
    }
    const auto it = std::find(m_rowIds.rbegin(), m_rowIds.rend(), featureId);
    if (it == m_rowIds.rend())
        return;
    const int row = static_cast<int>(m_rowIds.rend() - it); // from 1
    // The base of a reverse iterator lies one element further on; stepping once first makes it
    // point to the element found.
    m_rowIds.erase(std::next(it).base());
    m_rowHints.erase(m_rowHints.begin() + (row - 1));
    GridDeleteLine(m_grid, row - 1, FALSE);
    std::vector<MarkedCell> kept;
    for (MarkedCell m : m_marked) {
        if (m.grid == 0 && m.row == row)
            continue;
        // Marks below the removed row move up with their cells, from row 3 to 2 for example. Marks
        // in the statistics stay where they are.
        if (m.grid == 0 && m.row > row)
            --m.row;
        kept.push_back(m);
    }
    m_marked = kept;
    FillStatistics();
    redraw(m_grid);
}

// Only has the document compute its values and the grid redraw; the texts are fetched when the
// cells are drawn. Without a window the work is put off.
void FeaturesTablePage::FillStatistics()
{
    if (!m_window) {
        m_statisticsPending = true;
        return;
    }
    if (MeasurementDocument* d = document())
        d->ComputeStatistics();
    m_statisticsPending = false;
    redraw(m_stats);
    if (m_showStatistics && m_splitter.Window())
        InvalidateRect(m_splitter.Window(), nullptr, TRUE);
}

// ---- cells --------------------------------------------------------------------------

std::string FeaturesTablePage::CellText(int grid, int row, int column) const
{
    // Coordinates are those of the whole table: row 0 is the heading and column 0 the row number.
    // Anything outside gives an empty text.
    if (column < 0 || column >= kFeatureColumns || row < 0)
        return {};
    if (row == 0) {
        if (column == 0)
            return {};
        if (column == 1)
            return " " + text(grid == 0 ? kTextFeatureHeader : kTextStatisticsHeader);
        return " " + FeatureTableText(kTextValueName + CodeOfColumn(column));
    }
    const MeasurementDocument* d = document();
    if (grid == 1) {
        if (row > kStatisticsRows || column == 0)
            return {};
        if (column == 1)
            return StatisticsRowHeading(row);
        return d ? StatisticsCell(*d, row, CodeOfColumn(column)) : std::string();
    }
    const int id = FeatureIdOfRow(row);
    const MeasurementFeature* f = featureOfRow(row);
    // The number depends on the row's id alone, so it is shown even when the feature itself is not
    // found.
    if (column == 0)
        return id ? std::to_string(row) : std::string();
    return f ? FeatureCell(*f, row, column) : std::string();
}

COLORREF FeaturesTablePage::CellColour(int grid, int row, int column) const
{
    // A marked cell takes the mark's colour in either grid; the list is short-lived, as a rebuild
    // empties it.
    for (const MarkedCell& m : m_marked)
        if (m.grid == grid && m.row == row && m.column == column)
            return kMarkedColour;
    return m_background;
}

void FeaturesTablePage::gridRequest(int grid, GridRequest& r)
{
    switch (r.code) {
    case GRQ_COLUMN_TITLE:
        // The grid counts cells from 0 and leaves out its titles, hence the + 1 on row and column:
        // its cell (0, 0) is table row 1, column 1, the first feature's name.
        answer(r, CellText(grid, 0, r.column + 1));
        break;
    case GRQ_ROW_TITLE:
        answer(r, grid == 0 ? CellText(0, r.row + 1, 0) : std::string());
        break;
    case GRQ_CELL:
        answer(r, CellText(grid, r.row + 1, r.column + 1));
        r.background = static_cast<int32_t>(CellColour(grid, r.row + 1, r.column + 1));
        break;
    case GRQ_ROW_SELECTION:
        if (grid == 0) {
            const bool selected = (r.state & GRID_STATE_SELECTED) != 0;
            // Remembered even when the change comes from the page itself, because a double click
            // and F2 edit this row.
            if (selected)
                m_lastRow = r.row + 1;
            rowSelectionChanged(r.row + 1, selected);
        }
        break;
    case GRQ_CELL_SELECTION:
        // In mode 2 choosing a cell marks it; otherwise it only tells which row was clicked.
        if (m_mode == 2 && (r.state & GRID_STATE_SELECTED))
            cellSelected(grid, r.row + 1, r.column + 1);
        else if (grid == 0 && (r.state & GRID_STATE_SELECTED))
            m_lastRow = r.row + 1;
        break;
    default:
        break;
    }
}

// ---- selection ----------------------------------------------------------------------

void FeaturesTablePage::SetSelectionMode(int mode)
{
    // Entering mode 2, or choosing it again, starts without marks. Leaving it keeps them coloured
    // until the table is rebuilt.
    m_mode = std::clamp(mode, 0, 2);
    if (m_mode == 2)
        m_marked.clear();
    if (!m_window)
        return;
    m_syncing = true;
    configureGrids();
    m_syncing = false;
    redraw(m_grid);
    redraw(m_stats);
}

std::vector<int> FeaturesTablePage::SelectedRows() const
{
    std::vector<int> rows(m_rowIds.size());
    if (!m_grid || rows.empty())
        return {};
    // The grid fills in rows counted from 0. Its answer is limited to the buffer, so an error code
    // below zero gives an empty list.
    const auto n = SendMessage(m_grid, GM_GETSELROWS, rows.size(), reinterpret_cast<LPARAM>(rows.data()));
    rows.resize(static_cast<size_t>(std::clamp<LRESULT>(n, 0, static_cast<LRESULT>(rows.size()))));
    for (int& r : rows)
        ++r;
    return rows;
}

void FeaturesTablePage::deselectAllRows()
{
    // The former value is restored instead of false, so a caller that is already synchronising
    // stays protected after this.
    const bool was = m_syncing;
    m_syncing = true;
    SendMessage(m_grid, GM_DESELROWS, 0, 0);
    m_syncing = was;
}

// Does not set m_syncing itself; each caller does, or the grid's report would go back to the
// overlay.
void FeaturesTablePage::selectRow(int row)
{
    const int entry = row - 1;
    SendMessage(m_grid, GM_SELROWS, 1, reinterpret_cast<LPARAM>(&entry));
}

// Brings a selection made elsewhere into the table. The index is the document's, and -1 only
// deselects everything; selectOnly keeps the rows already selected and adds this one.
void FeaturesTablePage::SelectFeatureRow(int index, bool selectOnly)
{
    if (!m_window) {
        m_pending = true;
        return;
    }
    // The change began in the table itself, and the row is already as it should be.
    if (m_syncing)
        return;
    if (!IsWindowVisible(m_window)) {
        // Shown again, the rows take the features' selection.
        m_pending = true;
        return;
    }
    if (index == -1 || !selectOnly) {
        deselectAllRows();
        record("VtMeasTag(MEAS_ALL, 0)");
    }
    const MeasurementDocument* d = document();
    if (index < 0 || !d)
        return;
    // The index is turned into a row because features without a row are left out; such a feature
    // selects nothing.
    const int row = RowOfFeatureIndex(*d, index, showFitPoints());
    if (row < 1)
        return;
    m_syncing = true;
    selectRow(row);
    m_syncing = false;
    m_lastRow = row;
    record("VtMeasTag(" + std::to_string(index) + ", 1)");
}

// Carries a row's selection over to the feature's graphic object. It works only with the arrow in
// use and not while the page is changing rows itself.
void FeaturesTablePage::rowSelectionChanged(int row, bool selected)
{
    if (m_syncing || !arrowIsCurrent())
        return;
    MeasurementDocument* d = document();
    CkGraphOverlay* overlay = d ? OverlayOf(m_task, d) : nullptr;
    MeasurementFeature* f = featureOfRow(row);
    if (!overlay || !f)
        return;
    // Changing the overlay's selection can lead back to SelectFeatureRow, which returns at once
    // while this is set.
    m_syncing = true;
    CkGraphObj* object = ObjectOfFeature(overlay, *f);
    const ToolState* s = m_task.state(false);
    if (selected) {
        if (object && object->IsStyle(GOS_VISIBLE) && EligibleForTool(s ? s->currentTool : -1, f)) {
            // The second argument tells whether objects are selected already, so the new one joins
            // them instead of replacing them.
            if (!overlay->IsSelected(object))
                overlay->Select(object, !overlay->GetSelList().empty());
        } else {
            // A hidden object or one the tool does not accept cannot be selected, so the row is
            // released again to keep table and image alike.
            Beep();
            const int entry = row - 1;
            SendMessage(m_grid, GM_DESELROWS, 1, reinterpret_cast<LPARAM>(&entry));
        }
    } else if (object && overlay->IsSelected(object)) {
        overlay->Deselect(object);
    }
    m_syncing = false;
}

void FeaturesTablePage::MarkCell(int grid, int row, int column)
{
    // Only value cells can be marked; column 0 is the row number and column 1 the name or heading.
    if (m_mode != 2 || row < 1 || column < 2 || column >= kFeatureColumns)
        return;
    if (grid == 0 ? row > RowCount() : row > kStatisticsRows)
        return;
    const auto it = std::find_if(m_marked.begin(), m_marked.end(),
        [&](const MarkedCell& m) { return m.grid == grid && m.row == row && m.column == column; });
    // Marking works as a switch: choosing the same cell again removes its mark.
    if (it != m_marked.end())
        m_marked.erase(it);
    else
        m_marked.push_back({row, column, grid});
    redraw(grid == 0 ? m_grid : m_stats);
}

void FeaturesTablePage::cellSelected(int grid, int row, int column)
{
    MarkCell(grid, row, column);
    // The selection itself does not stay: it is taken back once the grid
    // has finished with it.
    m_toDeselect = {row, column, grid};
    // One message is enough for several selections in a row; it takes back the cell stored last.
    if (!m_deselectPosted) {
        m_deselectPosted = true;
        PostMessage(m_window, kDeselectCell, 0, 0);
    }
}

// ---- editing and the user's keys ----------------------------------------------------

bool FeaturesTablePage::MayEdit(int row, int column)
{
    return row >= 1 && column == 1;
}

bool FeaturesTablePage::BeginEdit(int row, int column)
{
    if (!MayEdit(row, column) || !m_edit || !m_window)
        return false;
    const MeasurementFeature* f = featureOfRow(row);
    if (!f)
        return false;
    // The edit lies over the name cell, scrolled into view first.
    const WPARAM where = static_cast<WPARAM>((row - 1) & 0xFFFF); // grid column 0: the name
    RECT cell {};
    // Fails when the cell is not in view. The grid is then scrolled to it, the statistics follow
    // sideways, and the place is asked for again.
    if (!SendMessage(m_grid, GM_GETCELLRECT, where, reinterpret_cast<LPARAM>(&cell))) {
        SendMessage(m_grid, GM_SCROLLTOROW, static_cast<WPARAM>(row - 1), 0);
        SendMessage(m_grid, GM_SCROLLTOCOLUMN, 0, 0);
        FollowColumns(SB_ENDSCROLL);
        SendMessage(m_grid, GM_GETCELLRECT, where, reinterpret_cast<LPARAM>(&cell));
    }
    // A RECT is converted as its two corner points, from the grid's coordinates to those of the
    // page, the edit's parent.
    MapWindowPoints(m_grid, m_window, reinterpret_cast<POINT*>(&cell), 2);
    // A low row or narrow column still gives an edit that can be used: the font's height plus 4,
    // and 40 pixels wide.
    const int height = std::max<int>(cell.bottom - cell.top, HIWORD(GetDialogBaseUnits()) + 4);
    MoveWindow(m_edit, cell.left, cell.top, std::max<int>(cell.right - cell.left, 40), height, TRUE);
    SetWindowText(m_edit, f->name.c_str());
    // Set before the edit gets the focus; a value above 0 means that a name is being edited.
    m_editRow = row;
    ShowWindow(m_edit, SW_SHOW);
    SetFocus(m_edit);
    SendMessage(m_edit, EM_SETSEL, 0, -1);
    return true;
}

void FeaturesTablePage::CancelEdit()
{
    // Reset before the edit is hidden. Hiding can take its focus, and the EN_KILLFOCUS that
    // follows would otherwise store the name that Escape has just given up.
    m_editRow = 0;
    if (m_edit)
        ShowWindow(m_edit, SW_HIDE);
}

bool FeaturesTablePage::EndEdit(int row, const std::string& name)
{
    // The edit is closed first, so the loss of focus cannot end the same edit twice. The row was
    // passed by value and outlives the reset of m_editRow.
    CancelEdit();
    MeasurementDocument* d = document();
    MeasurementFeature* f = featureOfRow(row);
    if (!d || !f)
        return false;
    // The name is changed before the label, the notice and the statement, which all read it from
    // the feature.
    f->Rename(name);
    if (CkGraphOverlay* overlay = OverlayOf(m_task, d))
        ShowFeatureLabel(m_task, overlay, *f);
    WindowFeatureChanged(m_task, *f);
    redraw(m_grid);
    record(RenameStatement(d->IndexOf(f), f->name));
    return true;
}

// True means that the key was used and the edit must not see it. Enter stores the name, Escape
// drops it.
bool FeaturesTablePage::EditInput(UINT message, WPARAM wParam)
{
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        if (wParam == VK_ESCAPE) {
            CancelEdit();
        } else {
            char buffer[256] = {};
            GetWindowText(m_edit, buffer, sizeof buffer);
            EndEdit(m_editRow, buffer);
        }
        return true;
    }
    return false;
}

void FeaturesTablePage::DeleteKey()
{
    const std::string caption = text(kTextManualMeasurement);
    // Deleting needs the arrow, since only then do the selected rows stand for selected features.
    if (!arrowIsCurrent()) {
        pfx::Message(m_task.MainWindow(), m_window, caption, text(kTextUseArrowToDelete), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (SelectedRows().empty())
        return;
    if (pfx::Message(m_task.MainWindow(), m_window, text(kTextAskDeleteFeaturesCaption), text(kTextAskDeleteFeatures),
            MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    DeleteSelected(m_task);
    // Forced, because a deletion can take several rows at once and row numbers, hints and marks
    // all change.
    RebuildFeatureTable(true);
}

void FeaturesTablePage::RightButton()
{
    if (m_mode == 2)
        WriteMarkedValues(m_task);
}

// The first look at the input of both grids' panes; true keeps the message from the grid.
bool FeaturesTablePage::PaneInput(HWND pane, int grid, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        SetFocus(pane);
        const DWORD now = static_cast<DWORD>(GetMessageTime());
        // Two presses in the same pane within the double-click time count as one, for panes that
        // get no WM_LBUTTONDBLCLK. The unsigned difference survives the clock's wrap: from
        // 0xFFFFFFF0 to 0x10 is 32 ms.
        const bool twice = grid == 0 && pane == m_lastPressPane && now - m_lastPress <= GetDoubleClickTime()
            && m_lastRow >= 1 && m_mode != 2;
        m_lastPress = now;
        m_lastPressPane = pane;
        if (twice) {
            // A double click edits the name of the row clicked.
            m_swallowRelease = true;
            // Forgotten, so a third quick press does not start the edit again.
            m_lastPressPane = nullptr;
            BeginEdit(m_lastRow, 1);
            return true;
        }
        return false;
    }
    case WM_LBUTTONDBLCLK:
        if (grid != 0 || m_mode == 2 || m_lastRow < 1)
            return false;
        m_swallowRelease = true;
        m_lastPressPane = nullptr;
        BeginEdit(m_lastRow, 1);
        return true;
    case WM_LBUTTONUP:
        // The grid never saw the press that opened the edit, so it is not given the release
        // either.
        if (m_swallowRelease) {
            m_swallowRelease = false;
            return true;
        }
        return false;
    case WM_RBUTTONDOWN:
        // The grid gets no right press in any mode; outside mode 2 the press does nothing.
        RightButton();
        return true;
    case WM_KEYDOWN:
        if (wParam == VK_DELETE) {
            DeleteKey();
            return true;
        }
        if (wParam == VK_F2 && grid == 0) {
            BeginEdit(m_lastRow, 1);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// TRUE tells the dialog that a message was dealt with. Grid requests come as WM_COMMAND with a
// pointer in lParam and are answered in place, before the grid goes on.
INT_PTR FeaturesTablePage::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if ((id == kFeatureGridId || id == kStatisticsGridId) && lParam && HIWORD(wParam) == 0) {
            gridRequest(id == kStatisticsGridId ? 1 : 0, *reinterpret_cast<GridRequest*>(lParam));
            return TRUE;
        }
        if ((id == IDOK || id == IDCANCEL) && m_editRow > 0 && lParam == 0) {
            // The dialog's keys while a name is edited.
            if (id == IDCANCEL) {
                CancelEdit();
            } else {
                char buffer[256] = {};
                GetWindowText(m_edit, buffer, sizeof buffer);
                EndEdit(m_editRow, buffer);
            }
            return TRUE;
        }
        // Clicking elsewhere stores the name like Enter. After CancelEdit the row is 0 and the
        // message is passed over.
        if (id == kNameEditId && HIWORD(wParam) == EN_KILLFOCUS && m_editRow > 0) {
            char buffer[256] = {};
            GetWindowText(m_edit, buffer, sizeof buffer);
            EndEdit(m_editRow, buffer);
            return TRUE;
        }
        return FALSE;
    }
    case WM_SIZE:
        layOut();
        return TRUE;
    case vtutil::kSplitterMoved: {
        RECT s {};
        // The splitter has already moved the grids, so the new height is read from the statistics
        // grid; a height of zero is not kept.
        GetWindowRect(m_stats, &s);
        if (s.bottom - s.top > 0)
            m_layout.statHeight = static_cast<int>(s.bottom - s.top);
        layOut();
        return TRUE;
    }
    case kDeselectCell: {
        m_deselectPosted = false;
        // Row in the low word and column in the high word, both from 0: row 3, column 2 give 2 +
        // 65536 = 65538.
        const int entry = (m_toDeselect.row - 1) | ((m_toDeselect.column - 1) << 16);
        if (HWND grid = m_toDeselect.grid == 0 ? m_grid : m_stats)
            SendMessage(grid, GM_DESELCELLS, 1, reinterpret_cast<LPARAM>(&entry));
        return TRUE;
    }
    case WM_DESTROY:
        // The child windows go with the page, so all handles are dropped. The object remains, and
        // Create can make the window again with a full rebuild.
        m_window = nullptr;
        m_grid = m_stats = m_edit = nullptr;
        m_pending = true;
        return FALSE;
    default:
        return FALSE;
    }
}

namespace {

LRESULT CALLBACK EditHook(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    FeaturesTablePage* page = pageOf(GetParent(edit));
    // Without its page (the page's window going away first) the edit still
    // gets every message, its destruction among them.
    if (!page)
        return CallWindowProc(
            reinterpret_cast<WNDPROC>(GetClassLongPtr(edit, GCLP_WNDPROC)), edit, message, wParam, lParam);
    if (page->EditInput(message, wParam))
        return 0;
    // Enter and Escape are the edit's own, not the dialog's.
    if (message == WM_GETDLGCODE)
        return page->CallEditProc(edit, message, wParam, lParam) | DLGC_WANTALLKEYS;
    return page->CallEditProc(edit, message, wParam, lParam);
}

} // namespace

// The page comes without a window; until Create is called its updates are only noted.
std::unique_ptr<FeaturesPage> MakeFeaturesPage(MeasurementTask& task)
{
    return std::make_unique<FeaturesTablePage>(task);
}

} // namespace vtmsur
