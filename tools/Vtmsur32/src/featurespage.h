// The features page as its tests and the window see it beyond the
// FeaturesPage interface: its grids, what they show, the widths its
// columns have, and the user's actions on the grids (editing a name, the
// Delete key, the right button, marking a cell).
//
// The grids are KSGRID32 grids that ask the page for every text: the
// feature grid's row titles are the row numbers and its data columns the
// table's columns 1-17 (name, then the values of codes 0-15); the
// statistics grid has the same columns, its first holding the statistic.
// Table rows and columns below count as the tables do: row 0 the header,
// column 0 the row number.
#ifndef VTMSUR32_FEATURESPAGE_H
#define VTMSUR32_FEATURESPAGE_H

#include "featuretable.h"
#include "measwindow.h"

#include "ksgrid_grid.h"
#include "vtutil/splitter.h"

#include <array>
#include <string>
#include <vector>

namespace vtmsur {

inline constexpr int kFeaturesPageTemplate = 149;
inline constexpr int kFeatureGridId = 1044;
inline constexpr int kStatisticsGridId = 1045;
inline constexpr int kNameEditId = 1046;
inline constexpr int kSplitterId = 999;
inline constexpr COLORREF kMarkedColour = 0x80FFFF;

class FeaturesTablePage : public FeaturesPage {
public:
    explicit FeaturesTablePage(MeasurementTask& task);
    ~FeaturesTablePage() override;
    FeaturesTablePage(const FeaturesTablePage&) = delete;
    FeaturesTablePage& operator=(const FeaturesTablePage&) = delete;

    HWND Create(HWND toolWindow, const RECT& area) override;
    HWND Window() const override { return m_window; }
    void Place(const RECT& area) override;
    void Refresh(bool force) override;
    void LoadSettings(const PageStore& store) override;
    void SaveSettings(PageStore& store) override;

    void SetSelectionMode(int mode) override;
    void SelectFeatureRow(int index, bool selectOnly) override;
    void AppendFeatureRow(const MeasurementFeature& feature, bool refreshStatistics) override;
    void UpdateFeatureRow(const MeasurementFeature& feature) override;
    void UpdateFeatureName(const MeasurementFeature& feature) override;
    void RemoveFeatureRow(int featureId) override;
    void RebuildFeatureTable(bool force) override;
    void FillStatistics() override;
    void ApplyColumnWidths() override;
    std::vector<MarkedCell> MarkedCells() const override { return m_marked; }

    // Whether the statistics table is shown ("ShowFeatureStats").
    bool StatisticsShown() const { return m_showStatistics; }
    void SetStatisticsShown(bool shown);

    HWND FeatureGrid() const { return m_grid; }
    HWND StatisticsGrid() const { return m_stats; }
    HWND SplitterWindow() const { return m_splitter.Window(); }
    HWND NameEdit() const { return m_edit; }
    int SelectionMode() const override { return m_mode; }
    // Something was asked while the page had no window: the next refresh
    // rebuilds the table.
    bool RefreshPending() const { return m_pending; }
    const FeatureTableLayout& Layout() const { return m_layout; }
    // The widths (pixels) the 18 columns have now.
    const std::array<int32_t, kFeatureColumns>& ColumnWidths() const { return m_shown; }

    // The number of feature rows, and the id of the feature of a row (from
    // 1), 0 for none.
    int RowCount() const { return static_cast<int>(m_rowIds.size()); }
    int FeatureIdOfRow(int row) const;
    // The text a cell of the feature table (grid 0) or the statistics
    // table (grid 1) shows, and its background colour.
    std::string CellText(int grid, int row, int column) const;
    COLORREF CellColour(int grid, int row, int column) const;
    // The selected rows of the feature table (from 1).
    std::vector<int> SelectedRows() const;

    // Editing: only the name (column 1) of a data row.
    static bool MayEdit(int row, int column);
    // Opens the name edit over the feature table for a row; false when the
    // cell may not be edited.
    bool BeginEdit(int row, int column);
    // The end of an edit: the row's feature takes the name, which is
    // recorded; false when the row has no feature.
    bool EndEdit(int row, const std::string& text);
    void CancelEdit();
    // The user's keys and buttons on the grids.
    void DeleteKey();
    void RightButton();
    // Marks or unmarks a cell in mode 2 (rows from 1, columns from 2).
    void MarkCell(int grid, int row, int column);

    // The dialog procedure's handling.
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    // The grids' panes and the name edit pass their input here first;
    // true when it was taken.
    bool PaneInput(HWND pane, int grid, UINT message, WPARAM wParam, LPARAM lParam);
    bool EditInput(UINT message, WPARAM wParam);
    // The feature table was scrolled sideways: the statistics follow.
    void FollowColumns(WPARAM scroll);
    LRESULT CallEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return m_editProc ? CallWindowProc(m_editProc, edit, message, wParam, lParam)
                          : DefWindowProc(edit, message, wParam, lParam);
    }

private:
    MeasurementDocument* document() const;
    MeasurementFeature* featureOfRow(int row) const;
    bool showFitPoints() const;
    bool basicLayout() const;
    bool arrowIsCurrent() const;
    void record(const std::string& statement) const;
    void showWidths();
    void configureGrids();
    void hookPanes();
    void layOut();
    void placeGrid(HWND grid, const RECT& rect, bool visible);
    void redraw(HWND grid) const;
    void gridRequest(int grid, GridRequest& request);
    void rowSelectionChanged(int row, bool selected);
    void cellSelected(int grid, int row, int column);
    void deselectAllRows();
    void selectRow(int row);

    MeasurementTask& m_task;
    HWND m_window = nullptr;
    HWND m_grid = nullptr;
    HWND m_stats = nullptr;
    HWND m_edit = nullptr;
    int m_editRow = 0;
    vtutil::SplitterBar m_splitter;
    FeatureTableLayout m_layout;
    std::array<int32_t, kFeatureColumns> m_shown = FeatureTableLayout::kDefaultWidths;
    std::vector<int> m_rowIds;
    std::vector<int> m_rowHints; // the feature's index in the document when its row was made
    std::vector<MarkedCell> m_marked;
    MarkedCell m_toDeselect;
    bool m_deselectPosted = false;
    int m_mode = 0;
    bool m_pending = true;
    bool m_statisticsPending = true;
    bool m_syncing = false;
    bool m_showStatistics = false;
    COLORREF m_background = 0xE0E0E0;
    int m_lastRow = 0;
    DWORD m_lastPress = 0;
    HWND m_lastPressPane = nullptr;
    bool m_swallowRelease = false;
    WNDPROC m_editProc = nullptr;
};

} // namespace vtmsur

#endif // VTMSUR32_FEATURESPAGE_H
