// The measurements page: the measurement table of nominal values,
// tolerances or limits and the pass/fail result of each entry.
//
// The table is a KSGRID32 grid over item 1040 that asks the page for every
// title and cell: the table's column 0 (the row number) is the grid's row
// titles, table column c + 1 the grid's column c, table row r + 1 grid row
// r.  The cells are read from the entries when the grid paints, so the
// grid shows no value older than its last paint; only the number of rows
// and columns is set by a refresh.  The grid edits nothing in place: the
// cell editor (an edit box, a drop-down list for the value's name) opens
// over the cell with F2 or a second click on a selected cell, and Enter or
// leaving it ends the edit, Escape drops it.  The grid's columns have the
// page's widths (the row titles keep room for five digits).
#include "measpage.h"

#include "meastools.h"

#include "ksgrid_grid.h"
#include "kspfx/dialogowner.h"
#include "kspfx/fieldtext.h"
#include "vtutil/resources.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace vtmsur {

namespace {

// The cell editor is a child of the page window, so its notifications reach command() under this
// id.
constexpr int kEditorId = 1041;
// Carries the selection count in wParam and the grid's 0-based row and column in lParam. The next
// message number is in use too, for the refresh posted when the page is shown.
constexpr UINT kOpenEditorLater = WM_APP + 148;

using namespace vtutil::styles;

const VtDlgItem kPageItems[] = {
    {kMeasurementsGridId, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 4, 4, 200, 100},
};

const VtDlgTemplate kPageTemplateData = {nullptr, kMeasurementsTemplate, "", WS_CHILD, 0, 0, 208, 108, kPageItems,
    vtutil::ItemCount(kPageItems), "MS UI Gothic", 9};

const vtutil::DialogTemplates g_templates {&kPageTemplateData};

// Characters of the grid's cells for a width in pixels (the grid gives a
// digit about 7 pixels and adds 14).
int charactersFor(int32_t pixels, int least)
{
    // Adding 6 before the division by 7 rounds up, so the column is never narrower than asked: 70
    // pixels give (70 - 14 + 6) / 7 = 8 characters, 71 give 9. For widths near zero the result
    // drops below 1 and `least` takes over.
    return std::max(least, (static_cast<int>(pixels) - 14 + 6) / 7);
}

void copyText(GridRequest& r, const std::string& text)
{
    pfx::copyField(r.text, sizeof r.text, text);
}

class TablePage final : public MeasurementTablePage {
public:
    // The task is held by reference and must outlive the page.
    explicit TablePage(MeasurementTask& task)
        : m_task(task)
    {
    }
    ~TablePage() override
    {
        // The grid gets its own window procedure back before it is destroyed; gridProc would
        // otherwise go on reading this page from GWLP_USERDATA while the page is going.
        if (m_grid && IsWindow(m_grid) && m_gridProc) {
            SetWindowLongPtr(m_grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_gridProc));
            SetWindowLongPtr(m_grid, GWLP_USERDATA, 0);
        }
        if (m_window && IsWindow(m_window)) {
            // Cleared before DestroyWindow, so that messages sent during the destruction find no
            // page and dialogProc answers FALSE to them.
            SetWindowLongPtr(m_window, DWLP_USER, 0);
            DestroyWindow(m_window);
        }
    }

    // ---- MeasurementPage ----
    HWND Create(HWND toolWindow, const RECT& area) override
    {
        // A second call hands back the living window and ignores `area`; Place() is what moves it.
        if (m_window && IsWindow(m_window))
            return m_window;
        // `this` travels in the lParam of WM_INITDIALOG, where dialogProc picks it up. Messages
        // that arrive earlier find no page.
        m_window = CreateDialogIndirectParam(vtsysModuleFromAddress(&kPageTemplateData), &kPageTemplateData, toolWindow,
            &TablePage::dialogProc, reinterpret_cast<LPARAM>(this));
        if (!m_window)
            return nullptr;
        ShowWindow(m_window, SW_HIDE);
        MoveWindow(m_window, area.left, area.top, area.right - area.left, area.bottom - area.top, FALSE);
        // Sizes the placeholder item before the grid is made over it. Once the grid exists,
        // GM_LAYOUT does this work instead.
        placeGrid();
        m_grid = nullptr;
        m_shownType = -1;
        m_shownAngle = -1;
        const ToolState* s = m_task.state(false);
        m_rowSelection = s && s->selectionArrow && s->currentTool < 0;
        // This call makes the grid, through describeGrid(). The flag is true because no columns
        // have been shown yet, so there are no widths to save.
        SetUpMeasurementColumns(true);
        m_dirty = true;
        // The window is still hidden here, so this only leaves the page marked dirty; the real
        // fill follows WM_SHOWWINDOW.
        RefreshMeasurementTable(true);
        return m_window;
    }
    HWND Window() const override { return m_window; }
    void Place(const RECT& area) override
    {
        if (!m_window)
            return;
        MoveWindow(m_window, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        placeGrid();
        if (m_grid)
            SendMessage(m_grid, GM_LAYOUT, 0, 0);
    }
    void Refresh(bool force) override { RefreshMeasurementTable(force); }
    void LoadSettings(const PageStore& store) override
    {
        // When the store has no widths under the key, the page goes back to the defaults and does
        // not keep what it had. A grid that already exists is described again to take the new
        // widths.
        ColumnWidths stored {};
        if (store.getBinary(kColumnWidthsKey, stored.data(), sizeof stored))
            m_widths = LoadedWidths(stored);
        else
            m_widths = kDefaultColumnWidths;
        if (m_window)
            describeGrid();
    }
    void SaveSettings(PageStore& store) override
    {
        // Reads the widths from the living grid first, so that columns resized since the last save
        // are stored too.
        saveWidths();
        store.setBinary(kColumnWidthsKey, m_widths.data(), sizeof m_widths);
    }

    // ---- MeasurementsPage ----
    void SetUpMeasurementColumns(bool initial) override
    {
        // Must come before m_shownType changes: saveWidths() uses the old type to know how many
        // columns the grid has now.
        if (!initial)
            saveWidths();
        const ToolState* s = m_task.state(false);
        m_shownType = s ? s->options.passFailType : MPF_NONE;
        const MeasurementDocument* d = TableDocument(m_task);
        // Holds 0 or 1 once the columns are set up; the -1 it starts with differs from both, so a
        // first comparison counts as a change.
        m_shownAngle = d && d->angle180 ? 1 : 0;
        if (m_window)
            describeGrid();
    }
    void RefreshMeasurementTable(bool force) override
    {
        // A hidden page does no work beyond remembering that it is stale. WM_SHOWWINDOW looks at
        // the flag and posts the refresh.
        if (!shown()) {
            m_dirty = true;
            return;
        }
        const ToolState* s = m_task.state(false);
        const int type = s ? s->options.passFailType : MPF_NONE;
        const MeasurementDocument* d = TableDocument(m_task);
        const int angle = d && d->angle180 ? 1 : 0;
        bool rebuild = force || m_dirty;
        if (type != m_shownType) {
            // The open editor belongs to a column of the old type, so its text is dropped before
            // the columns change.
            closeEditor(false);
            SetUpMeasurementColumns(false);
            rebuild = true;
        }
        if (angle != m_shownAngle) {
            m_shownAngle = angle;
            rebuild = true;
        }
        // Counting has a side effect: TableRowsOf() first removes the entries whose feature is
        // gone, so task.rows may be shorter afterwards.
        const int rows = static_cast<int>(TableRowsOf(m_task, d).size());
        // With 4 rows in the grid and 5 entries now, one line is appended and the scroll position
        // and selection need no rebuild. A jump from 4 to 6, or to 3, takes the path below.
        if (!rebuild && d && !m_noDocument && m_grid && rows == m_entryRows + 1) {
            // One entry more (auto add of a new feature): one row appended.
            appendedRow();
            return;
        }
        if (rebuild || rows != m_entryRows || (d == nullptr) != m_noDocument) {
            // After a change in the number of rows the editor's row may stand for another entry,
            // so its text is not committed.
            closeEditor(false);
            describeGrid();
        } else {
            // The number of rows is the same, so painting again is enough to show changed values.
            repaint();
        }
        m_dirty = false;
    }
    void RefreshFeatureRows(const MeasurementFeature&) override
    {
        // The cells are read when painted: the rows of the feature show its
        // value and result as soon as the grid paints again.
        if (!shown()) {
            m_dirty = true;
            return;
        }
        repaint();
    }
    void DeleteFeatureEntries(int featureId) override
    {
        const MeasurementDocument* d = TableDocument(m_task);
        // Both the document and the id must match, since a feature id is looked up within its own
        // document.
        std::erase_if(
            m_task.rows, [&](const MeasurementRow& r) { return r.document == d && r.featureId == featureId; });
        // Not forced: if the feature had no entries the row count is unchanged and the grid is
        // only painted again.
        RefreshMeasurementTable(false);
    }
    bool AddEntry(MeasurementFeature& feature, int code, bool quiet) override
    {
        MeasurementDocument* d = feature.document;
        const ToolState* s = m_task.state(false);
        if (!d || code < 0 || code >= kValueCount)
            return false;
        try {
            MeasurementRow row;
            row.document = d;
            row.featureId = feature.id;
            row.code = code;
            row.entry = NewEntry(feature, code, s ? s->options : MeasurementOptions {});
            m_task.rows.push_back(row);
            // `quiet` leaves out only the recorded macro statement; the entry is added either way,
            // and running out of memory is still reported.
            if (!quiet)
                RecordStatement(m_task,
                    AddMeasureStatement(
                        d->IndexOf(&feature), code, row.entry.nominal, row.entry.lower, row.entry.upper));
        } catch (const std::bad_alloc&) {
            Warn(m_task, kTextOutOfMemory);
            return false;
        }
        // Brings the grid into step at once; on a hidden page it only marks the page dirty.
        appendedRow();
        return true;
    }
    bool AddEntryPair(MeasurementFeature& feature, int code, bool quiet) override
    {
        if (!AddEntry(feature, code, quiet))
            return false;
        // These three codes are the first of two, the second being code + 1, so one call makes two
        // adjacent entries, each recorded by its own statement unless quiet.
        if (code == MDATA_POS || code == MDATA_START || code == MDATA_END)
            return AddEntry(feature, code + 1, quiet);
        return true;
    }
    void RemoveSelectedEntries() override
    {
        // The selection is copied out first, because describing the grid again at the end discards
        // it.
        std::vector<int> rows = selectedRows();
        if (rows.empty())
            return;
        std::sort(rows.begin(), rows.end());
        const MeasurementDocument* d = TableDocument(m_task);
        closeEditor(false);
        // Deletes from the highest row down, so the lower indexes still hold: with rows 1 and 4
        // selected, removing 1 first would turn the old row 4 into row 3. The statements are
        // recorded in the same order and so play back to the same result.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (DeleteTableEntry(m_task, d, *it))
                RecordStatement(m_task, DelMeasureStatement(*it));
        describeGrid();
        WindowSelectionChanged(m_task);
    }
    bool HasSelection() const override { return !selectedRows().empty(); }
    void SetRowSelection(bool on) override
    {
        // Without this return, setting the same mode again would describe the grid anew and lose
        // the user's selection.
        if (on == m_rowSelection)
            return;
        m_rowSelection = on;
        // The grid described again: its row flags, no row selected.
        if (m_grid)
            describeGrid();
    }

    // ---- what the tests read ----
    int ShownPassFailType() const override { return m_shownType; }
    ColumnWidths Widths() const override { return m_widths; }
    HWND Grid() const override { return m_grid; }
    bool Dirty() const override { return m_dirty; }
    int GridRows() const override { return m_noDocument ? 1 : m_entryRows; }
    HWND Editor() const override { return m_editor; }

    bool EditCell(int row, int column, const std::string& text) override
    {
        if (m_noDocument || !CellEditable(m_shownType, row, column))
            return false;
        // A non-null feature means the document and the row are non-null too, as entryOfRow()
        // looks for the feature only when it has both. The single test below covers all three.
        const auto [d, r, f] = entryOfRow(row);
        if (!f)
            return false;
        const ToolState* s = m_task.state(false);
        const MeasurementOptions options = s ? s->options : MeasurementOptions {};
        // The name belongs to the feature and not to the entry, so each row of that feature shows
        // the new one. The statement is built after Rename() and therefore holds the name the
        // feature really has.
        if (column == 1) {
            f->Rename(text);
            f->UpdateLabel(true);
            if (CkGraphOverlay* ov = OverlayOf(m_task, d))
                ShowFeatureLabel(m_task, ov, *f);
            WindowFeatureChanged(m_task, *f);
            repaint();
            RecordStatement(m_task, RenameStatement(d->IndexOf(f), f->name));
            return true;
        }
        // The text is turned back into a position among the codes offered for this feature; it
        // stays -1 when no name matches.
        if (column == 2) {
            const std::vector<int> codes = OfferedCodes(*f);
            int position = -1;
            for (size_t i = 0; i < codes.size(); ++i)
                if (text == MeasText(kTextValueName + codes[i]))
                    position = static_cast<int>(i);
            // The edit works on copies, written back only when ApplyCodeEdit() accepts it, so a
            // refused choice leaves the row as it was. The function returns true even then, which
            // lets the editor close.
            int code = r->code;
            MeasurementEntry entry = r->entry;
            if (ApplyCodeEdit(*f, position, options, code, entry)) {
                r->code = code;
                r->entry = entry;
            }
            repaint();
            return true;
        }
        double number = 0;
        // Text that is no number returns false, and closeEditor() then beeps and keeps the editor
        // open with the text in it.
        if (!TypedNumber(text, number))
            return false;
        ApplyNumberEdit(r->entry, m_shownType, column, number, f->values[static_cast<size_t>(r->code)]);
        repaint();
        return true;
    }

    void DeleteKey() override
    {
        if (!HasSelection())
            return;
        const ToolState* s = m_task.state(false);
        // While a macro runs the key is refused before the question is asked.
        if (s && s->macroRunning) {
            Beep();
            return;
        }
        if (pfx::Message(m_task.MainWindow(), m_window, TableText(kTextDeleteCaption), TableText(kTextDeleteQuestion),
                MB_YESNO | MB_ICONQUESTION)
            == IDYES)
            RemoveSelectedEntries();
    }

    bool OpenEditor(int row, int column) override
    {
        // There is one set of editor fields, so an editor still open is dropped, without commit,
        // before another can be made.
        closeEditor(false);
        if (!m_window || m_noDocument || !CellEditable(m_shownType, row, column))
            return false;
        const auto [d, r, f] = entryOfRow(row);
        if (!f)
            return false;
        // Over the cell, scrolled into view first.
        const WPARAM where = static_cast<WPARAM>(((row - 1) & 0xFFFF) | ((column - 1) << 16));
        RECT cell {};
        // The address packs the 0-based row into the low word and the column into the high word:
        // row 3, column 4 becomes 0x00030002. A zero answer is taken to mean that the cell is out
        // of view, so the grid scrolls there and is asked again.
        if (!SendMessage(m_grid, GM_GETCELLRECT, where, reinterpret_cast<LPARAM>(&cell))) {
            SendMessage(m_grid, GM_SCROLLTOROW, static_cast<WPARAM>(row - 1), 0);
            SendMessage(m_grid, GM_SCROLLTOCOLUMN, static_cast<WPARAM>(column - 1), 0);
            SendMessage(m_grid, GM_GETCELLRECT, where, reinterpret_cast<LPARAM>(&cell));
        }
        // The editor is a child of the page and not of the grid, so both corners of the rectangle
        // are converted to the page's coordinates.
        MapWindowPoints(m_grid, m_window, reinterpret_cast<POINT*>(&cell), 2);
        const POINT corner {cell.left, cell.top};
        // A narrow or low cell still gets a usable editor: a cell of 30 by 18 pixels opens one of
        // 40 by 22.
        const int width = std::max<int>(40, cell.right - cell.left);
        const int height = std::max<int>(22, cell.bottom - cell.top);
        if (column == 2) {
            // The 200 is the height with the list dropped down, as Windows takes it for a
            // drop-down list; the closed box has its own height.
            m_editor = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
                corner.x, corner.y, width, 200, m_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)),
                nullptr, nullptr);
            if (m_editor) {
                // The names go in in the order of OfferedCodes(), so that a position in that list
                // is also the index CB_SETCURSEL expects.
                for (int code : OfferedCodes(*f))
                    SendMessage(m_editor, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(MeasText(kTextValueName + code)));
                SendMessage(m_editor, CB_SETCURSEL, static_cast<WPARAM>(OfferedPosition(*f, r->code)), 0);
            }
        } else {
            std::string text = EntryCellText(*f, r->code, r->entry, m_shownType, row, column);
            // Strips the leading blanks of the cell's text. If it holds nothing but blanks,
            // find_first_not_of() gives npos and the whole text is erased.
            text.erase(0, text.find_first_not_of(' '));
            m_editor = CreateWindowEx(WS_EX_CLIENTEDGE, "EDIT", text.c_str(),
                WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, corner.x, corner.y, width, height, m_window,
                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditorId)), nullptr, nullptr);
        }
        if (!m_editor)
            return false;
        // Set before the focus moves, because the editor's notifications lead to command() and
        // closeEditor(), which read these fields.
        m_editRow = row;
        m_editColumn = column;
        SetFocus(m_editor);
        return true;
    }

private:
    // The document shown, the entry of grid row `row` (1 the first entry)
    // and its feature; the feature null when the row shows none.
    struct RowEntry {
        MeasurementDocument* document;
        MeasurementRow* row;
        MeasurementFeature* feature;
    };
    RowEntry entryOfRow(int row)
    {
        // The row pointer goes into task.rows and holds only until entries are next added or
        // removed.
        MeasurementDocument* d = TableDocument(m_task);
        MeasurementRow* r = rowAt(row - 1);
        return {d, r, r && d ? d->FindById(r->featureId) : nullptr};
    }
    // The entry shown in a grid row: the index of the document's entries
    // is made again whenever the entries or the document changed.
    MeasurementRow* rowAt(int index)
    {
        const MeasurementDocument* d = TableDocument(m_task);
        // The index is taken as current while the document, the address of the entries and their
        // number are all the same; a difference in one of them rebuilds it.
        if (d != m_indexedDocument || m_task.rows.data() != m_indexedData || m_task.rows.size() != m_indexedSize)
            reindex(d);
        if (index < 0 || static_cast<size_t>(index) >= m_rowIndex.size())
            return nullptr;
        MeasurementRow* r = &m_task.rows[m_rowIndex[static_cast<size_t>(index)]];
        // A last check that the entry belongs to the document shown, so that an index never yields
        // another document's row.
        return r->document == d ? r : nullptr;
    }
    void reindex(const MeasurementDocument* d)
    {
        // Must run before the two lines that note address and size: it may erase entries, and
        // marks taken earlier would make the new index look stale at once.
        m_rowIndex = TableRowsOf(m_task, d);
        m_indexedDocument = d;
        m_indexedData = m_task.rows.data();
        m_indexedSize = m_task.rows.size();
    }

    // IsWindowVisible() is also false while a parent window is hidden, so a page in a hidden tool
    // window counts as not shown.
    bool shown() const { return m_window && IsWindow(m_window) && IsWindowVisible(m_window); }

    void placeGrid()
    {
        RECT client {};
        GetClientRect(m_window, &client);
        HWND item = GetDlgItem(m_window, kMeasurementsGridId);
        // Leaves a margin of 6 pixels on each side: a client area of 200 by 150 gives an item of
        // 188 by 138. The lower limit of 1 keeps a tiny window from giving a negative size.
        if (item && !m_grid)
            MoveWindow(item, 6, 6, std::max<int>(1, client.right - 12), std::max<int>(1, client.bottom - 12), FALSE);
    }

    // The widths the columns have now into the kept set; every column
    // keeps the entry of its own index, in each pass/fail type.
    void saveWidths()
    {
        // Starts from the kept widths, so that whatever the grid does not report keeps its old
        // value. Entry 0, the row titles, is never asked for and always stays.
        std::vector<int32_t> shown(m_widths.begin(), m_widths.begin() + TableColumnCount(m_shownType));
        if (m_grid && shown.size() > 1) {
            std::vector<int> columns(shown.size() - 1);
            const LRESULT n
                = SendMessage(m_grid, GM_GETCOLUMNWIDTHS, columns.size(), reinterpret_cast<LPARAM>(columns.data()));
            // The grid's column c is table column c + 1. The loop stops at the number of columns
            // the grid says it filled in.
            for (size_t c = 0; c < columns.size() && static_cast<LRESULT>(c) < n; ++c)
                shown[c + 1] = columns[c];
        }
        SaveShownWidths(m_widths, m_shownType, shown);
    }

    // The grid's columns and rows for the shown type and the entries now.
    void describeGrid()
    {
        if (!m_window)
            return;
        const MeasurementDocument* d = TableDocument(m_task);
        m_noDocument = d == nullptr;
        // Rebuilt without looking at the marks, so the row count below comes from the entries as
        // they are now.
        reindex(d);
        m_entryRows = static_cast<int>(m_rowIndex.size());
        const int count = TableColumnCount(m_shownType);
        int32_t widest = 0;
        for (int c = 1; c < count; ++c)
            widest = std::max(widest, m_widths[static_cast<size_t>(c)]);
        GridDesc desc {};
        desc.columns = count - 1;
        // Without a document the grid keeps one row, in which cell() shows the message.
        desc.rows = m_noDocument ? 1 : m_entryRows;
        // The description has a single width for all columns, so the widest is used; the real
        // widths follow with GM_SETCOLUMNWIDTHS.
        desc.cellWidth = charactersFor(widest, 4);
        desc.rowTitleWidth = charactersFor(m_widths[0], 5);
        desc.cellFlags = GRID_CELL_SELECT;
        // Rows can be selected only in row selection mode, and never the message row of a missing
        // document.
        desc.rowFlags = m_noDocument || !m_rowSelection ? 0 : (GRID_SELECT | GRID_MULTI);
        // Noted before GridCreate(), since the window procedure may be replaced only once. Doing
        // it again would store gridProc as its own successor, and it would call itself without
        // end.
        const bool made = m_grid != nullptr;
        m_grid = GridCreate(m_window, kMeasurementsGridId, &desc);
        if (m_grid) {
            // The kept widths are handed to the grid as an array of int, which holds only while
            // the two types have the same size.
            static_assert(sizeof(int32_t) == sizeof(int));
            SendMessage(m_grid, GM_SETCOLUMNWIDTHS, static_cast<WPARAM>(count - 1),
                reinterpret_cast<LPARAM>(reinterpret_cast<const int*>(m_widths.data() + 1)));
        }
        if (m_grid && !made) {
            // The page pointer goes in before the procedure is replaced, because gridProc finds
            // the page through it.
            SetWindowLongPtr(m_grid, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            m_gridProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(m_grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TablePage::gridProc)));
        }
        repaint();
    }

    void appendedRow()
    {
        if (!shown()) {
            m_dirty = true;
            return;
        }
        // The row that says there are no entries has to give way to a real one, so the grid is
        // described as a whole and not extended.
        if (m_noDocument || !m_grid) {
            describeGrid();
            return;
        }
        // No texts are passed: the new row's title and cells are asked for when it is painted.
        GridAddLine(m_grid, -1, nullptr, nullptr, nullptr);
        // Kept equal to the grid's number of rows, since RefreshMeasurementTable() compares
        // against it. Going from 4 to 5 rows, the scroll below goes to the 0-based row 4.
        ++m_entryRows;
        SendMessage(m_grid, GM_SCROLLTOROW, static_cast<WPARAM>(m_entryRows - 1), 0);
        repaint();
    }

    void repaint() const
    {
        // Only invalidates; the painting comes with a later WM_PAINT, so several calls in a row
        // cost one paint.
        if (m_grid)
            RedrawWindow(m_grid, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }

    std::vector<int> selectedRows() const
    {
        if (!m_grid || m_noDocument || m_entryRows <= 0)
            return {};
        std::vector<int> rows(static_cast<size_t>(m_entryRows));
        const LRESULT n = SendMessage(
            m_grid, GM_GETSELROWS, static_cast<WPARAM>(rows.size()), reinterpret_cast<LPARAM>(rows.data()));
        // The answer is held between 0 and the buffer's size, so a negative or too large count
        // cannot spoil the result. The rows are 0-based, the same numbers DeleteTableEntry()
        // takes.
        rows.resize(static_cast<size_t>(std::clamp<LRESULT>(n, 0, m_entryRows)));
        return rows;
    }

    // The request belongs to the grid and is filled in place while the grid waits for the message
    // to return.
    void answer(GridRequest& r)
    {
        switch (r.code) {
        case GRQ_COLUMN_TITLE:
            copyText(r, HeaderText(m_shownType, r.column + 1));
            break;
        case GRQ_ROW_TITLE:
            copyText(r, m_noDocument ? std::string() : std::to_string(r.row + 1));
            break;
        case GRQ_CELL:
            cell(r);
            break;
        case GRQ_CELL_SELECTION:
            if (r.state & GRID_STATE_SELECTED) {
                // The count tells a second click from a move. Selecting cell A makes it 5; a
                // second click deselects A and posts 5, which still matches when it arrives, so
                // the editor opens. A click on B also posts 5, but selecting B makes the count 6
                // and the message is ignored.
                ++m_selectionCount;
                m_cellRow = r.row;
                m_cellColumn = r.column;
            } else if (r.row == m_cellRow && r.column == m_cellColumn) {
                // A second click on the selected cell, unless another cell's
                // selection follows at once.
                PostMessage(
                    m_window, kOpenEditorLater, static_cast<WPARAM>(m_selectionCount), MAKELPARAM(r.row, r.column));
            }
            break;
        case GRQ_ROW_SELECTION:
            // The keys reach the table; the window follows the selection
            // (its Remove button).
            SetFocus(m_grid);
            WindowSelectionChanged(m_task);
            break;
        case GRQ_PART_BEGIN:
            // Rebuilt whatever the marks say, because an entry removed and another added can leave
            // both address and count unchanged.
            reindex(TableDocument(m_task));
            break;
        default:
            break;
        }
    }

    void cell(GridRequest& r)
    {
        // The message goes into the first column; the other cells of that row are left without
        // text.
        if (m_noDocument) {
            if (r.column == 0)
                copyText(r, TableText(kTextNoEntries));
            return;
        }
        const MeasurementDocument* d = TableDocument(m_task);
        MeasurementRow* row = rowAt(r.row);
        const MeasurementFeature* f = row && d ? d->FindById(row->featureId) : nullptr;
        if (!f)
            return;
        const int column = r.column + 1;
        if (column == PassFailColumn(m_shownType) && column > 0) {
            // The test is run at each paint, against the value the feature has now, and must
            // precede both the colour and EntryCellText(), which are given the entry after it.
            // Painting thus also updates the stored pass flag.
            row->entry.TestValue(f->values[static_cast<size_t>(row->code)]);
            r.background = static_cast<int32_t>(PassFailColour(row->entry.pass));
        }
        copyText(r, EntryCellText(*f, row->code, row->entry, m_shownType, r.row + 1, column));
    }

    void closeEditor(bool commit)
    {
        if (!m_editor)
            return;
        HWND editor = m_editor;
        if (commit) {
            std::string text;
            if (m_editColumn == 2) {
                // With nothing chosen in the list the index is negative and the text stays empty.
                const LRESULT at = SendMessage(editor, CB_GETCURSEL, 0, 0);
                char buffer[128] = {};
                if (at >= 0)
                    SendMessage(editor, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(buffer));
                text = buffer;
            } else {
                char buffer[256] = {};
                GetWindowText(editor, buffer, sizeof buffer);
                text = buffer;
            }
            // m_editor is still set during this call, so after a refusal the fields still describe
            // the open editor.
            if (!EditCell(m_editRow, m_editColumn, text)) {
                // Refused: the editor stays for another try.
                Beep();
                return;
            }
        }
        // Cleared before the window is destroyed: an edit box that loses the focus on destruction
        // sends EN_KILLFOCUS, which comes back here with commit set. With m_editor null that call
        // returns at once, and Escape does not save the text after all.
        m_editor = nullptr;
        DestroyWindow(editor);
    }

    void command(WPARAM wParam, LPARAM lParam)
    {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // The grid sends its requests as WM_COMMAND under its own id, with the address of the
        // request in lParam.
        if (id == kMeasurementsGridId && lParam) {
            answer(*reinterpret_cast<GridRequest*>(lParam));
            return;
        }
        if (id == kEditorId) {
            // The drop-down list ends the edit when an item is chosen, the edit box when it loses
            // the focus.
            if ((m_editColumn == 2 && code == CBN_SELENDOK) || code == EN_KILLFOCUS)
                closeEditor(true);
            return;
        }
        // Dialog keyboard handling turns Enter and Escape into these two ids; without an open
        // editor they do nothing here.
        if (id == IDOK && m_editor)
            closeEditor(true);
        else if (id == IDCANCEL && m_editor)
            closeEditor(false);
    }

    // True means the key is used up and gridProc does not pass it on. Delete is used up even when
    // no row is selected.
    bool key(WPARAM key)
    {
        if (key == VK_DELETE) {
            DeleteKey();
            return true;
        }
        // m_cellRow is -1 until a cell is first selected. It may outlive its row, but OpenEditor()
        // refuses a row that has no entry.
        if (key == VK_F2 && m_cellRow >= 0) {
            OpenEditor(m_cellRow + 1, m_cellColumn + 1);
            return true;
        }
        return false;
    }

    static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* page = pfx::dialogOwner<TablePage>(window, message, lParam, DWLP_USER);
        if (!page)
            return FALSE;
        if (message == WM_INITDIALOG)
            return TRUE;
        switch (message) {
        case WM_COMMAND:
            page->command(wParam, lParam);
            return TRUE;
        case WM_SIZE:
            if (page->m_grid)
                SendMessage(page->m_grid, GM_LAYOUT, 0, 0);
            return TRUE;
        case WM_SHOWWINDOW:
            // The message comes before the window is visible, when shown() would still be false
            // and the refresh would only set the flag again. Posting it lets the window appear
            // first.
            if (wParam && page->m_dirty)
                PostMessage(window, kOpenEditorLater + 1, 0, 0);
            return TRUE;
        case kOpenEditorLater:
            if (static_cast<unsigned>(wParam) == page->m_selectionCount)
                page->OpenEditor(LOWORD(lParam) + 1, HIWORD(lParam) + 1);
            return TRUE;
        case kOpenEditorLater + 1:
            // Looked at again, as another refresh may have filled the page since the message was
            // posted.
            if (page->m_dirty)
                page->RefreshMeasurementTable(true);
            return TRUE;
        case WM_DESTROY:
            // The grid and the editor are destroyed along with the page, so their handles are
            // dropped and Create() can start afresh. m_gridProc is kept, because the grid still
            // receives its own last messages through gridProc after this one.
            page->m_editor = nullptr;
            page->m_grid = nullptr;
            page->m_window = nullptr;
            return FALSE;
        default:
            return FALSE;
        }
    }

    static LRESULT CALLBACK gridProc(HWND grid, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* page = reinterpret_cast<TablePage*>(GetWindowLongPtr(grid, GWLP_USERDATA));
        if (!page)
            return DefWindowProc(grid, message, wParam, lParam);
        const WNDPROC next = page->m_gridProc;
        // Claims all keys for the grid, which dialog keyboard handling would otherwise use in part
        // itself, such as Tab and the arrows.
        if (message == WM_GETDLGCODE)
            return DLGC_WANTALLKEYS;
        if (message == WM_KEYDOWN && page->key(wParam))
            return 0;
        return next ? CallWindowProc(next, grid, message, wParam, lParam)
                    : DefWindowProc(grid, message, wParam, lParam);
    }

    MeasurementTask& m_task;
    HWND m_window = nullptr;
    HWND m_grid = nullptr;
    WNDPROC m_gridProc = nullptr;
    HWND m_editor = nullptr;
    // Table numbering: rows from 1, and column 0 is the row number.
    int m_editRow = 0, m_editColumn = 0;
    // Grid numbering, both from 0, so 1 is added to each before they go to OpenEditor(). They keep
    // the cell last selected, also after it is deselected.
    int m_cellRow = -1, m_cellColumn = -1;
    unsigned m_selectionCount = 0;
    int m_shownType = -1;
    int m_shownAngle = -1;
    bool m_dirty = true;
    bool m_noDocument = false;
    bool m_rowSelection = false;
    int m_entryRows = 0;
    ColumnWidths m_widths = kDefaultColumnWidths;
    // Positions in task.rows, one for each grid row. The three fields below record what they were
    // made from.
    std::vector<size_t> m_rowIndex;
    const MeasurementDocument* m_indexedDocument = nullptr;
    const MeasurementRow* m_indexedData = nullptr;
    size_t m_indexedSize = 0;
};

} // namespace

// ---- The entries ----

std::string RenameStatement(int featureIndex, const std::string& name)
{
    // PfxMakeQuoteString() supplies the quotes around the name, so none are added here.
    return "VtMeasAttrStr(MEAS_SETNAME, " + std::to_string(featureIndex) + ", " + PfxMakeQuoteString(name.c_str())
        + ")";
}

MeasurementDocument* TableDocument(MeasurementTask& task)
{
    return task.currentDocument ? task.currentDocument : task.activeDocument(false);
}

std::vector<size_t> TableRowsOf(MeasurementTask& task, const MeasurementDocument* document)
{
    std::vector<size_t> out;
    if (!document)
        return out;
    // Erasing moves later entries, so it has to happen before the indexes are collected. Pointers
    // and indexes into task.rows taken before a call may no longer hold after it.
    std::erase_if(
        task.rows, [&](const MeasurementRow& r) { return r.document == document && !document->FindById(r.featureId); });
    // Entries of all documents share one list: with owners A, B, A the result for A is 0 and 2.
    for (size_t i = 0; i < task.rows.size(); ++i)
        if (task.rows[i].document == document)
            out.push_back(i);
    return out;
}

MeasurementRow* TableEntry(MeasurementTask& task, const MeasurementDocument* document, int index)
{
    if (!document || index < 0)
        return nullptr;
    int seen = 0;
    // `seen` goes up only for rows of this document, as the right side of && is skipped for
    // others. Entries whose feature is gone are counted here, so the index agrees with
    // TableRowsOf() only after that has dropped them.
    for (MeasurementRow& r : task.rows)
        if (r.document == document && seen++ == index)
            return document->FindById(r.featureId) ? &r : nullptr;
    return nullptr;
}

int AddEntryWithValues(MeasurementTask& task, MeasurementDocument& document, int position, int code, double nominal,
    double lower, double upper, const char* command)
{
    const MeasurementFeature* f = document.FeatureAt(position);
    if (!f)
        return pfx::SayRefusal(command, kMeasBadArgument,
            "there is no feature " + std::to_string(position) + " (the image has " + std::to_string(document.Count())
                + ")");
    // The range is checked first, so the code is a valid index into the feature's values further
    // down.
    if (code < 0 || code >= kValueCount || !KindHasValue(f->kind, code))
        return pfx::SayRefusal(
            command, kMeasBadArgument, "the feature " + f->name + " has no value " + std::to_string(code));
    MeasurementRow row;
    row.document = &document;
    row.featureId = f->id;
    row.code = code;
    row.entry.nominal = nominal;
    // The tolerances must be in place before the test, which needs them to set the pass flag.
    row.entry.SetToleranceAbsolute(lower, upper);
    row.entry.TestValue(f->values[static_cast<size_t>(code)]);
    // The count before the append is the new entry's 0-based index, as it goes to the end: with 3
    // entries present, 3 is returned.
    const size_t before = TableRowsOf(task, &document).size();
    task.rows.push_back(row);
    return static_cast<int>(before);
}

bool DeleteTableEntry(MeasurementTask& task, const MeasurementDocument* document, int index)
{
    const std::vector<size_t> rows = TableRowsOf(task, document);
    if (index < 0 || static_cast<size_t>(index) >= rows.size())
        return false;
    // Translates the table index into a position in the shared list: for entries at 0 and 2, index
    // 1 erases position 2.
    task.rows.erase(task.rows.begin() + static_cast<std::ptrdiff_t>(rows[static_cast<size_t>(index)]));
    return true;
}

bool EntryValues(MeasurementTask& task, const MeasurementDocument* document, int index, float five[5])
{
    // Called for its side effect alone: it drops entries without a feature, so that TableEntry()
    // counts the same rows as the table shows.
    TableRowsOf(task, document);
    MeasurementRow* r = TableEntry(task, document, index);
    const MeasurementFeature* f = r ? document->FindById(r->featureId) : nullptr;
    if (!f)
        return false;
    const double value = f->values[static_cast<size_t>(r->code)];
    // Tests against the present value and also stores the flag in the entry. When the function
    // returns false, `five` has not been touched.
    r->entry.TestValue(value);
    five[0] = static_cast<float>(value);
    five[1] = static_cast<float>(r->entry.nominal);
    five[2] = static_cast<float>(r->entry.lower);
    five[3] = static_cast<float>(r->entry.upper);
    five[4] = r->entry.pass ? 1.0f : 0.0f;
    return true;
}

std::unique_ptr<MeasurementTablePage> MakeMeasurementTablePage(MeasurementTask& task)
{
    return std::make_unique<TablePage>(task);
}

std::unique_ptr<MeasurementsPage> MakeMeasurementsPage(MeasurementTask& task)
{
    return MakeMeasurementTablePage(task);
}

} // namespace vtmsur
