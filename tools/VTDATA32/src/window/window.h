// The collector's tool window as the tool's other parts see it.
//
// The window (window.cpp) is a modeless task window: the buttons that
// collect and delete, the automatic-collection check box, the three chart
// buttons and the five pages in a tab control over the frame 100.  The
// column list, the data table and the statistics table stay with the task
// (collector.h): the window shows them, and the macro commands work on them
// the same while no window exists (a macro run without a screen makes
// none).
//
// A page is one object of its own file (page1.cpp ... page5.cpp): made with
// the window object, its dialog made when it is first shown, told when it
// becomes the active page.
#ifndef VTDATA32_WINDOW_H
#define VTDATA32_WINDOW_H

#include "collector.h"

#include "kspfx/tabsheet.h"

#include <memory>
#include <string>
#include <vector>

namespace vtdata {

// Control ids of the window.
enum WindowControl : int {
    kIdClose = 1,
    kIdSheetFrame = 100,
    kIdCollectNow = 1001,
    kIdDeleteLast = 1020,
    kIdDeleteAll = 1021,
    kIdAutoCollect = 1022,
    kIdDataGraph = 1048,
    kIdHistogram = 1049,
    kIdCorrelation = 1050,
    kIdTabs = 0x3020, // the tab control over frame 100
};

// The pages, in the order of their tabs; VtDcShow numbers them from 1.
enum PageIndex : int {
    kPageDataList = 0,
    kPageStatistics = 1,
    kPageSelection = 2,
    kPageOutput = 3,
    kPageOptions = 4,
    kPageCount = 5,
};

// The chart types of the three chart buttons (CHRT_TYPE_GRAPH, _HIST, _SCAT).
enum ChartType : int { kChartGraph = 0, kChartHistogram = 1, kChartScatter = 2 };

// Texts of the window.
enum : UINT {
    kTextDeleteLast = 10010,
    kTextWarning = 10011,
    kTextDeleteAll = 10012,
    kTextTableTitle = 10017,
    kTextStatsTitle = 10018,
    kTextTableMenu = 10019,
    kTextStatsMenu = 10020,
    kTextReportObject = 10021,
    kTextKeepCollecting = 10022,
    kTextCollector = 10033,
};

// One page of the window.
class CollectorPage {
public:
    CollectorPage(CollectorTask& task, const VtDlgTemplate& page);
    virtual ~CollectorPage();
    CollectorPage(const CollectorPage&) = delete;
    CollectorPage& operator=(const CollectorPage&) = delete;

    // The page's dialog made as a child of the tool window at `area` (the
    // tool window's client coordinates), hidden; null when it could not be
    // made.
    HWND create(HWND toolWindow, const RECT& area);
    HWND window() const;
    void place(const RECT& area);
    // The text on the page's tab: its dialog's caption.
    std::string title() const;
    // The page became the active page: it shows what the task holds now.
    virtual void activate() { }
    // The page shows the task's state again (the options page: automatic
    // collection and the controls that depend on it).
    virtual void refresh() { }
    // Asked before the window closes while this page is active: false
    // keeps the window open (the page said why).
    virtual bool acceptInput() { return true; }
    // The grid the page shows, null while it has none (report pictures
    // and the output come from it).
    virtual HWND grid() const { return nullptr; }

protected:
    // A message of the page's dialog: handled (with its answer in *result).
    virtual bool message(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    // The page's control `id` and its check box state.
    HWND item(int id) const { return GetDlgItem(window(), id); }
    bool checked(int id) const { return IsDlgButtonChecked(window(), id) == BST_CHECKED; }
    void check(int id, bool on) const { CheckDlgButton(window(), id, on ? BST_CHECKED : BST_UNCHECKED); }
    CollectorTask& m_task;

private:
    static INT_PTR CALLBACK dialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
    const VtDlgTemplate& m_template;
    HWND m_window = nullptr;
};

// A page of controls (the output and options pages): its controls set up
// from the task when its dialog is made, and every notification of a
// control handed to the page.
class ControlsPage : public CollectorPage {
public:
    using CollectorPage::CollectorPage;

protected:
    bool message(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    // The controls set up as the dialog is made.
    virtual void initialise() = 0;
    // Notification `code` of control `id`.
    virtual void command(int id, int code) = 0;
};

// A page that is one grid of the table's columns (gridpage.cpp), filling
// the page but for a margin of 2 pixels: described again by `rebuild` when
// the page becomes active without one and at every refresh, laid out again
// as the page is resized.
class GridPage : public CollectorPage {
public:
    GridPage(CollectorTask& task, const VtDlgTemplate& page, int gridId);
    void activate() override;
    void refresh() override { rebuild(); }
    HWND grid() const override { return m_grid; }
    // Makes the grid again for the table as it is.
    virtual void rebuild() = 0;

protected:
    bool message(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    // The titles of the table's columns for a grid's description (null for
    // none), kept until they are asked for again.
    const char* const* columnTitles();
    HWND m_grid = nullptr;

private:
    int m_gridId;
    std::vector<std::string> m_titles;
    std::vector<const char*> m_titlePointers;
};

std::unique_ptr<CollectorPage> MakeDataListPage(CollectorTask& task);
std::unique_ptr<CollectorPage> MakeStatisticsPage(CollectorTask& task);
std::unique_ptr<CollectorPage> MakeSelectionPage(CollectorTask& task);
std::unique_ptr<CollectorPage> MakeOutputPage(CollectorTask& task);
std::unique_ptr<CollectorPage> MakeOptionsPage(CollectorTask& task);

// The options' settings read from the tool's settings (values out of
// range moved to the nearest bound), and stored (page5.cpp).
void LoadOptionSettings(CollectorTask& task);
void StoreOptionSettings(CollectorTask& task);

// While one lives a macro command changes settings: when it ends, the
// output and options pages show them (page5.cpp).
class ShowingSettings {
public:
    explicit ShowingSettings(CollectorTask& task)
        : m_task(task)
    {
    }
    ~ShowingSettings();
    ShowingSettings(const ShowingSettings&) = delete;
    ShowingSettings& operator=(const ShowingSettings&) = delete;

private:
    CollectorTask& m_task;
};

// The dialog style every page's template has.
inline constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;

class CollectorWindow : public CkTaskDlg {
public:
    explicit CollectorWindow(CollectorTask& task);
    ~CollectorWindow() override;
    CollectorWindow(const CollectorWindow&) = delete;
    CollectorWindow& operator=(const CollectorWindow&) = delete;

    bool onInitDialog() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    // Enter and Escape leave the window as it is.
    void onOK() override { }
    void onCancel() override { }
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Shows page `index`; false for no such page.
    bool showPage(int index);
    int activePage() const { return m_activePage; }
    CollectorPage* page(int index) const;
    // The check box shows the task's automatic collection.
    void showAutoCollect();
    // The close button: asks whether to keep collecting, records and
    // hides; false when the options page keeps the window open.
    bool close();
    // A chart of the collected data (kChart...).
    void OpenChart(int chartType);

    CollectorTask& task;

protected:
    void OnDestroy() override;

private:
    void layOut();
    RECT pageArea() const;
    void autoCollectClicked();
    void recordShow() const;

    std::unique_ptr<CollectorPage> m_pages[kPageCount];
    int m_activePage = -1;
    pfx::TabSheet m_sheet;
};

// ---- What the other parts ask (window.cpp) ----

// The window, made hidden when `create` and there is none (and a screen is
// wanted); null without.  Asked with `create`, it also registers the report
// objects when they are not registered yet.
CollectorWindow* WindowOf(CollectorTask& task, bool create);
// The window shown (made when needed) and activated, or hidden.
BOOL ShowCollectorWindow(CollectorTask& task, BOOL show);
// VtDcShow: 0 hides; 1 to 5 also choose that page; any other value shows
// the window as it is.
void ShowCollectorPage(CollectorTask& task, int page);
// DC_AUTO: 1 on appending, 2 on with conditional update, anything else
// off (the collect mode kept); the window shows it.
LONG SetAutoCollect(CollectorTask& task, int mode);
// A window statement recorded, unless the collector serves a macro
// command (whose own statement stands for it).
void RecordWindowStatement(CollectorTask& task, const std::string& statement);
// A question or a message to the user over the window, with `title`
// (string 10033 when null); while a macro runs nobody is asked and the
// answer is `defaultAnswer`.
int messageBox(CollectorTask& task, const std::string& text, const char* title, UINT style, int defaultAnswer);

// The library's module, under which its texts and templates are kept.
HINSTANCE Module();
// Text `id` of the library's string table; empty when it has none.
std::string Text(UINT id);

// ---- The grids of the data list and the statistics (page1.cpp) ----

// Both grids described again for the task's tables as they are now (after
// a collection, a deletion or a change of the settings that shape them);
// nothing while their pages have not been shown.
void RefreshGrids(CollectorTask& task);
// The data list scrolled to show table row `row` (-1: where it is) and
// redrawn, after a selection of cells.
void ShowSelectedRows(CollectorTask& task, int row);

// ---- The report objects (report.cpp) ----

// The report objects registered (or, when they are, updated); tried again
// at the next call after a failure.
void RegisterReportObjects(CollectorTask& task);

} // namespace vtdata

#endif // VTDATA32_WINDOW_H
